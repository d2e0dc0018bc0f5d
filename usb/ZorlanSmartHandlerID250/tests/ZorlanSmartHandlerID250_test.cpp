// ZorlanSmartHandlerID250: what the host relies on of any USB handler, and the handler's
// table. The report layout and the PC's requests are tested across the SMART handlers in
// SmartHidCommon.

#include "usb/ZorlanSmartHandlerID250/ZorlanSmartHandlerID250.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/UsbConformance.h"

TP_USB_CONFORMANCE(ZorlanSmartHandlerID250);
TP_HANDLER_TABLE_TEST(ZorlanSmartHandlerID250);
