#pragma once
// Ilitek touch controllers (222A:0001): X, Y and a button (or tip switch) read out of every
// report. The controller's link drops reads now and then: eight failed reads in a row are
// read again at once, the ninth ends the reader.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultHandler.h"

class Zorlan_222A_0001 : public ZorlanUSBTouchHandler {
    TP_HID_DEFAULT_HANDLER(Zorlan_222A_0001);
};
