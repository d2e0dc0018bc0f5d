// ZorlanSmartHandler, build B: what the host relies on of any USB handler. The report layouts
// and the PC's requests are tested across the SMART handlers in SmartHidCommon.

#include "sim/testkit/UsbConformance.h"

TP_USB_CONFORMANCE(ZorlanSmartHandler_B);
