// The Cybertouch handler: a touch value of exactly 1 is a touch, and a touch that no further
// report follows is released 500 ms later by the handler itself: once, never as a touch, where
// the finger was last seen.

#include "usb/ZorlanDefaultUsbHandler2/ZorlanDefaultUsbHandler2.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

TP_USB_CONFORMANCE(ZorlanDefaultUsbHandler2);
TP_HANDLER_TABLE_TEST(ZorlanDefaultUsbHandler2);

namespace {

using hid_default::testing::Bytes;
using hid_default::testing::ManualTime;
using hid_default::testing::Session;
using tp::testkit::LogCapture;

const char kName[] = "ZorlanDefaultUsbHandler2";

// No report ids: Button 1 as a 2-bit value (0-3), 6 pad bits, X and Y 0-4095. The filler of a
// made-up release (0x31 0x31 ...) reads as button value 1 and X = Y = 0x3131.
const Bytes kTwoBitButton = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x09, 0x01, 0x15, 0x00, 0x25, 0x03,
    0x75, 0x02, 0x95, 0x01, 0x81, 0x02, 0x75, 0x06, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30,
    0x09, 0x31, 0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xC0,
};

Bytes report(uint8_t button, int x = 0x0123, int y = 0x0456)
{
    return {button, static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
            static_cast<uint8_t>(y >> 8)};
}

TEST(ZorlanDefaultUsbHandler2, OnlyATouchValueOfOneIsATouch)
{
    ManualTime time;
    Session s(kName, host::usb::hidDevice(0x0EEF, 0x0001, kTwoBitButton));
    ASSERT_TRUE(s.bound);
    const struct {
        uint8_t button;
        bool down;
    } cases[] = {{1, true}, {0, false}, {2, false}, {3, false}, {0x05, true}, {0xFC, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.button));
        LogCapture log;
        const host::TouchReport t = s.decode(report(c.button));
        EXPECT_EQ(t.down, c.down);
        EXPECT_EQ(t.raw, GfPoint(0x0123, 0x0456));
        EXPECT_EQ(log.count("[ZorlanDefaultUsbHandler2_HID] raw touch input x=123, y=456"), 1u);
    }
}

TEST(ZorlanDefaultUsbHandler2, TheMadeUpReleaseIsNeverATouchAndComesOnce)
{
    ManualTime time;
    Session s(kName, host::usb::hidDevice(0x0EEF, 0x0001, kTwoBitButton));
    ASSERT_TRUE(s.bound);
    EXPECT_TRUE(s.decode(report(1, 0x0200, 0x0300)).down);
    time.advance(499);
    EXPECT_EQ(s.touches().size(), 1u);
    LogCapture log;
    time.advance(1);
    ASSERT_EQ(s.touches().size(), 2u);
    EXPECT_FALSE(s.touches()[1].down) << "the filler's button value 1 was taken for a touch";
    EXPECT_EQ(s.touches()[1].raw, GfPoint(0x0200, 0x0300)) << "not where the finger was";
    EXPECT_EQ(log.count("raw touch input x=200, y=300"), 1u);
    time.advance(5000);
    EXPECT_EQ(s.touches().size(), 2u) << "the release started the timer again";
    // A no-touch report within the time releases and cancels it.
    EXPECT_TRUE(s.decode(report(1)).down);
    time.advance(100);
    EXPECT_FALSE(s.decode(report(0)).down);
    time.advance(5000);
    EXPECT_EQ(s.touches().size(), 4u);
}

}  // namespace
