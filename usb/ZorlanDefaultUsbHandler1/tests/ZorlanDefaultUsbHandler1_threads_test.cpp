// The reader, the pass-through ports and the timer service on one ZorlanDefaultUsbHandler1 handler at once, and
// its release timer firing over and over while reports stream in (run under ThreadSanitizer).

#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/ReleaseDuringStream.h"

TP_USB_THREADS(ZorlanDefaultUsbHandler1);

TEST(ZorlanDefaultUsbHandler1Threads, ReleaseTimerFiresWhileReportsStream)
{
    hid_default::testing::releaseTimerFiresDuringAStream("ZorlanDefaultUsbHandler1", 686);
}
