// The reader, the pass-through ports and the timer service on one ZorlanDefaultUsbHandler3
// handler at once (run under ThreadSanitizer); the 30 ms window opens and closes throughout.

#include "sim/testkit/UsbConformance.h"

TP_USB_THREADS(ZorlanDefaultUsbHandler3);
