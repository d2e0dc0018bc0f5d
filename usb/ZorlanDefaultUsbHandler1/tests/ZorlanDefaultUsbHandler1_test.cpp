// The status-byte handler: the second byte of a report decides the touch, and a touch that no
// further report follows is released 500 ms later by the handler itself, once, where the
// finger was last seen.

#include "usb/ZorlanDefaultUsbHandler1/ZorlanDefaultUsbHandler1.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/HidDefaultEmulator.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

TP_USB_CONFORMANCE(ZorlanDefaultUsbHandler1);
TP_HANDLER_TABLE_TEST(ZorlanDefaultUsbHandler1);

namespace {

using hid_default::testing::Bytes;
using hid_default::testing::ManualTime;
using hid_default::testing::Session;
using tp::testkit::LogCapture;

const char kName[] = "ZorlanDefaultUsbHandler1";

// The emulated controller's report 1: status byte, X, Y.
Bytes report(uint8_t status, int x = 0x0123, int y = 0x0456)
{
    return hid_default::emulation::pointReport(0x01, status, x, y);
}

TEST(ZorlanDefaultUsbHandler1, TheSecondByteDecides)
{
    ManualTime time;  // no release comes in between
    Session s(kName);
    ASSERT_TRUE(s.bound);
    const struct {
        Bytes report;
        bool down;
    } cases[] = {
        {report(0x88), true},  {report(0x89), true},  {report(0x03), true},
        {report(0x00), false}, {report(0x31), false}, {report(0x80), false},
        {report(0x81), false}, {report(0x8A), false}, {report(0x08), false},
        {report(0x01), false}, {report(0xFF), false}, {{0x01}, false},  // no second byte at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.report));
        LogCapture log;
        const host::TouchReport t = s.decode(c.report);
        EXPECT_EQ(t.down, c.down);
        EXPECT_EQ(log.count(std::string("[ZorlanDefaultUsbHandler1_HID] Touch state: ") +
                            (c.down ? "1" : "0")),
                  1u);
        if (c.report.size() == 6) {
            EXPECT_EQ(t.raw, GfPoint(0x0123, 0x0456));
        }
    }
}

TEST(ZorlanDefaultUsbHandler1, ATouchNoReportFollowsIsReleasedOnce500MsLater)
{
    struct Step {
        long advance;  // ms before the report
        Bytes report;  // empty: none
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        long releaseAfter;  // ms after the last step the release comes; -1: none comes
        GfPoint releasedAt;
    } cases[] = {
        {"one touch", {{0, report(0x89)}}, 500, {0x0123, 0x0456}},
        {"a touch report within the time starts it again",
         {{0, report(0x89)}, {300, report(0x88, 0x0200, 0x0300)}},
         500,
         {0x0200, 0x0300}},
        {"a no-touch report within the time releases and cancels it",
         {{0, report(0x89)}, {200, report(0x80)}},
         -1,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManualTime time;
        Session s(kName);
        ASSERT_TRUE(s.bound);
        for (const Step& step : c.steps) {
            time.advance(step.advance);
            s.decode(step.report);
        }
        const size_t decoded = s.touches().size();
        if (c.releaseAfter > 0) {
            time.advance(c.releaseAfter - 1);
            EXPECT_EQ(s.touches().size(), decoded) << "released early";
            time.advance(1);
            ASSERT_EQ(s.touches().size(), decoded + 1) << "no release";
            EXPECT_FALSE(s.touches().back().down);
            EXPECT_EQ(s.touches().back().raw, c.releasedAt);
        }
        time.advance(5000);
        EXPECT_EQ(s.touches().size(), decoded + (c.releaseAfter > 0 ? 1 : 0))
            << "more than one release";
        EXPECT_FALSE(s.handler->isTimerRunning(686));
    }
}

}  // namespace
