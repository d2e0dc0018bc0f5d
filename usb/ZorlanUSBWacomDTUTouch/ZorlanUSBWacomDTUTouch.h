#pragma once
// Wacom DTU pen displays (DTU-2231, DTU-1631): the pen is the panel's touch. The DTU's pen
// reports and what both Wacom handlers share are in usb/WacomUsbCommon.

#include "contract/USBTouchHandler.h"
#include "usb/WacomUsbCommon/WacomTablet.h"

class ZorlanUSBWacomDTUTouch : public ZorlanUSBTouchHandler {
    TP_WACOM_TABLET_HANDLER(ZorlanUSBWacomDTUTouch);
};
