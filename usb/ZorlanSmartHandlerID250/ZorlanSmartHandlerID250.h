#pragma once
// SMART ID250 touch controllers (0B8C:0038): 8-byte reports of id 2, touching while byte 1 is
// 0xE8, 8-bit coordinates in bytes 2 and 5 (SmartHidCommon/SmartHidReport.h).

#include "contract/USBTouchHandler.h"
#include "usb/SmartHidCommon/SmartHidHandler.h"

class ZorlanSmartHandlerID250 : public ZorlanUSBTouchHandler {
    TP_SMART_HID_HANDLER(ZorlanSmartHandlerID250);
};
