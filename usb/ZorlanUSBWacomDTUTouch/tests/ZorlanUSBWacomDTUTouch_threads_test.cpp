// The reader, the pass-through ports and the timer service on one ZorlanUSBWacomDTUTouch handler
// at once (run under ThreadSanitizer).

#include "sim/testkit/TestClock.h"
#include "sim/testkit/UsbConformance.h"

// Binding waits twice for a second before the pen-mode requests: on driven time here.
static const tp::testkit::DrivenTime kDriven;

TP_USB_THREADS(ZorlanUSBWacomDTUTouch);
