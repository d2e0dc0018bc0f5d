// ZorlanSmartHandler, build A: what the host relies on of any USB handler, and the handler's
// table (the same class as build B's). The report layouts and the PC's requests are tested
// across the SMART handlers in SmartHidCommon.

#include "usb/ZorlanSmartHandler/ZorlanSmartHandler.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/UsbConformance.h"

TP_USB_CONFORMANCE(ZorlanSmartHandler_A);
TP_HANDLER_TABLE_TEST(ZorlanSmartHandler);
