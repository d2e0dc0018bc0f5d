// NWSMARTProtocol6UsbHandler: what the host relies on of any USB handler, and the handler's
// table with the protocol base's own operation after the framework's. The protocol is tested
// across both protocol plug-ins in NWSMARTProtocolBase.

#include "usb/NWSMARTProtocol6UsbHandler/NWSMARTProtocol6UsbHandler.h"

#include "sim/testkit/UsbConformance.h"
#include "usb/NWSMARTProtocolBase/testing/NWSMARTTable.h"

// Constructor and reader keep the protocol's own ways: the framework's bookkeeping as the base
// constructor left it, a read failure ends reading without a line, reports go to the PC behind
// the handler's own gate; local_handler is the framework's, and the constructor logs its build.
TP_USB_CONFORMANCE(NWSMARTProtocol6UsbHandler, tp::testkit::UsbOpt::keepsBookkeeping,
                   tp::testkit::UsbOpt::silentReadFailure, tp::testkit::UsbOpt::ownForwardingGate,
                   tp::testkit::UsbOpt::noReportDescriptorWatch, tp::testkit::UsbOpt::moreLogLines);
TP_NWSMART_TABLE_TEST(NWSMARTProtocol6UsbHandler);
