#pragma once
// Wacom Cintiq pen displays (20WSX, 21UX): the pen is the panel's touch. The Cintiq's pen
// reports and what both Wacom handlers share are in usb/WacomUsbCommon. A report without a
// position gives the last known position.

#include "contract/USBTouchHandler.h"
#include "usb/WacomUsbCommon/WacomTablet.h"

class ZorlanUSBWacomTouch : public ZorlanUSBTouchHandler {
    TP_WACOM_TABLET_HANDLER(ZorlanUSBWacomTouch);

    // The last position a report carried. Each tablet keeps its own: two Cintiqs on one panel
    // must not lift the pen at each other's position.
    GfPoint m_lastPosition;
};
