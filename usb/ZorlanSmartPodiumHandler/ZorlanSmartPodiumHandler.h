#pragma once
// SMART Podium and SmartBoard HID controllers: reports of id 1, touching while byte 1 is 7,
// 16-bit coordinates in bytes 3-6 (SmartHidCommon/SmartHidReport.h). The controller sends no
// release of its own: a touch ends 800 ms after its last touch report, when the touch timer
// fakes a release, unless a report without the touch ends it earlier.

#include "contract/USBTouchHandler.h"
#include "usb/SmartHidCommon/SmartHidHandler.h"
#include "usb/UsbCommon/PacketHandover.h"

class ZorlanSmartPodiumHandler : public ZorlanUSBTouchHandler {
    TP_SMART_HID_HANDLER(ZorlanSmartPodiumHandler);

public:
    enum {
        TOUCH_TIMER = 686,     // the touch timer's id, the same for every Podium handler
        TOUCH_TIMER_MS = 800,  // from the last touch report to the faked release
        RELEASE_BYTES = 22,    // bytes of the packet the faked release fills
    };

    void timerDone(int timer) override;

private:
    // The reader decodes each report, and the timer fakes its release, under one lock.
    usb::PacketHandover m_handover;
};
