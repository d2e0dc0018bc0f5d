#pragma once
// HID touch controllers that tell a touch by a status byte, the report's second byte (0x88,
// 0x89 or 0x03: touching), and send nothing when the finger lifts: a touch report not followed
// by another within 500 ms is released by the handler itself (hid_default::FakedRelease), never
// as a touch and where the finger was last seen. X and Y come from the report descriptor.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultHandler.h"

class ZorlanDefaultUsbHandler1 : public ZorlanUSBTouchHandler {
    TP_HID_DEFAULT_HANDLER(ZorlanDefaultUsbHandler1);

public:
    void timerDone(int timer) override;

private:
    hid_default::FakedRelease m_release;
};
