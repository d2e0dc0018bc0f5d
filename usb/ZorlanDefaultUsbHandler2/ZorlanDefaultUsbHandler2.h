#pragma once
// HID touch controllers that send nothing when the finger lifts, the Cybertouch (0EEF:0001)
// among them: a report whose button (or tip switch) reads exactly 1 is a touch, and a touch
// not followed by another within 500 ms is released by the handler itself
// (hid_default::FakedRelease), never as a touch and where the finger was last seen. X and Y
// come from the report descriptor.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultHandler.h"

class ZorlanDefaultUsbHandler2 : public ZorlanUSBTouchHandler {
    TP_HID_DEFAULT_HANDLER(ZorlanDefaultUsbHandler2);

public:
    void timerDone(int timer) override;

private:
    hid_default::FakedRelease m_release;
};
