#pragma once
// SMART ID350/ID370 (build A) and ID422w (build B) touch controllers: fixed-layout reports of
// id 2 (SmartHidCommon/SmartHidReport.h). One source, two plug-in files: ZorlanSmartHandler_A
// reads 8-bit coordinates and the touch bits of byte 4, ZorlanSmartHandler_B 16-bit
// coordinates and the touch flags of bytes 1 and 7.

#include "contract/USBTouchHandler.h"
#include "usb/SmartHidCommon/SmartHidHandler.h"

class ZorlanSmartHandler : public ZorlanUSBTouchHandler {
    TP_SMART_HID_HANDLER(ZorlanSmartHandler);
};
