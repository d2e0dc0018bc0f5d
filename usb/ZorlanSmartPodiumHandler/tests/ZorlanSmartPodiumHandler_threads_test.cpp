// The reader, the pass-through ports and the timer service on one ZorlanSmartPodiumHandler at
// once, while its touch timer fakes releases (run under ThreadSanitizer).

#include "sim/testkit/UsbConformance.h"

TP_USB_THREADS(ZorlanSmartPodiumHandler);
