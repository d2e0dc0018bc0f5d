#pragma once
// eGalax 0EEF:7200 touch controllers: X, Y and the touch come from the report descriptor,
// and the status byte (the report's second byte) settles a release the touch field may miss:
// after a report with status 0x81, status 0x81 is touching and 0x80 released, whatever the
// touch field says.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultHandler.h"

class Zorlan_0EEF_7200 : public ZorlanUSBTouchHandler {
    TP_HID_DEFAULT_HANDLER(Zorlan_0EEF_7200);
};
