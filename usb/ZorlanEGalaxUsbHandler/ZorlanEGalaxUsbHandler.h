#pragma once
// eGalax USB touch controllers that report through an ordinary HID report descriptor (the
// eGalax default 0EEF:0001): X, Y and a button (or tip switch) read out of every report. The
// reader pauses 2 ms before every read.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultHandler.h"

class ZorlanEGalaxUsbHandler : public ZorlanUSBTouchHandler {
    TP_HID_DEFAULT_HANDLER(ZorlanEGalaxUsbHandler);
};
