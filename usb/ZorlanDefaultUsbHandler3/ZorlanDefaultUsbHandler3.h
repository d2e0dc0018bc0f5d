#pragma once
// HID touch controllers whose reports tell a touch apart in the second byte, debounced: the
// Sharp 702B (04DD:94C5). The first report after a quiet spell is decided on its second byte
// (exactly 1: touching) and opens a 30 ms window; within it, reports are decided on their
// button (or tip switch). X and Y come from the report descriptor.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultHandler.h"

class ZorlanDefaultUsbHandler3 : public ZorlanUSBTouchHandler {
    TP_HID_DEFAULT_HANDLER(ZorlanDefaultUsbHandler3);

public:
    void timerDone(int timer) override;
};
