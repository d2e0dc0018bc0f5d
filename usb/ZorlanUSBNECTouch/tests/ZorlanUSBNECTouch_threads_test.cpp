// The reader, the pass-through ports and the timer service on one ZorlanUSBNECTouch handler at
// once (run under ThreadSanitizer).

#include "sim/testkit/UsbConformance.h"

TP_USB_THREADS(ZorlanUSBNECTouch, tp::testkit::UsbOpt::noReportDescriptorWatch);
