// The reader, the pass-through ports and the timer service on one ZorlanUSBAnalogTouch handler
// at once (run under ThreadSanitizer).

#include "sim/testkit/UsbConformance.h"

TP_USB_THREADS(ZorlanUSBAnalogTouch, tp::testkit::UsbOpt::ownForwardingGate,
               tp::testkit::UsbOpt::noReportDescriptorWatch);
