#pragma once
// SMART Podium and SmartBoard HID controllers: reports of id 1, touching while byte 1 is 7,
// 16-bit coordinates in bytes 3-6 (SmartHidCommon/SmartHidReport.h). The controller sends no
// release of its own: a touch ends 800 ms after its last touch report, when the touch timer
// fakes a release, unless a report without the touch ends it earlier.

#include "contract/USBTouchHandler.h"
#include "usb/UsbCommon/PacketHandover.h"

class ZorlanSmartPodiumHandler : public ZorlanUSBTouchHandler {
public:
    enum {
        TOUCH_TIMER = 686,     // the touch timer's id, the same for every Podium handler
        TOUCH_TIMER_MS = 800,  // from the last touch report to the faked release
        RELEASE_BYTES = 22,    // bytes of the packet the faked release fills
    };

    explicit ZorlanSmartPodiumHandler(const char* name);
    ~ZorlanSmartPodiumHandler() override;

    int readData() override;
    void timerDone(int timer) override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    int local_handler(LECB* request, int* fds, int port) override;
    int passthru_handler(LECB* request, int* fds, unsigned char* buffer) override;

    // Switches the controller to pen mode; from then on the PC cannot switch it back.
    void setPenMode();

private:
    uint8_t m_penMode;  // the pen-mode request was sent (shared with the pass-through threads)
    // The reader decodes each report, and the timer fakes its release, under one lock.
    usb::PacketHandover m_handover;
};
