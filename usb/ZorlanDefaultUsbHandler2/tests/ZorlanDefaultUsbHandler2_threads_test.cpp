// The reader, the pass-through ports and the timer service on one ZorlanDefaultUsbHandler2 handler at once, and
// its release timer firing over and over while reports stream in (run under ThreadSanitizer).

#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/ReleaseDuringStream.h"

TP_USB_THREADS(ZorlanDefaultUsbHandler2);

TEST(ZorlanDefaultUsbHandler2Threads, ReleaseTimerFiresWhileReportsStream)
{
    hid_default::testing::releaseTimerFiresDuringAStream("ZorlanDefaultUsbHandler2", 686);
}
