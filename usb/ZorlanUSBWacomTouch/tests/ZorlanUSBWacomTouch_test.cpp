// Cintiq pen reports: 17-bit positions, pen up keeping the last position (each tablet its
// own), the reports that are not decoded; and everything the Wacom handlers share.

#include "usb/ZorlanUSBWacomTouch/ZorlanUSBWacomTouch.h"

#include "contract/ZorlanUSBEvent.h"
#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/WacomUsbCommon/testing/WacomTabletTests.h"

TP_USB_CONFORMANCE(ZorlanUSBWacomTouch);
TP_HANDLER_TABLE_TEST(ZorlanUSBWacomTouch);
TP_WACOM_TABLET_TESTS(ZorlanUSBWacomTouch);

namespace {

using tp::sim::usb::Bytes;
using wacom_tests::Panel;

// The handler name every Panel here is built from, in play and in each test.
const char kName[] = "ZorlanUSBWacomTouch";

// A decoded touch reduced to what the cases compare; operator<< lets gtest print a mismatch.
struct Touch {
    bool down;
    int x, y;
    bool operator==(const Touch& o) const { return down == o.down && x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& os, const Touch& t)
{
    return os << (t.down ? "down " : "up ") << t.x << " " << t.y;
}

// The touches a fresh tablet reports for `reports`.
std::vector<Touch> play(const std::vector<Bytes>& reports)
{
    Panel panel(kName);
    // With no handler for the name, play returns no touches, so a case that expects touches fails
    // instead of using a null handler.
    if (!panel.handler)
        return {};
    tp::testkit::UsbReader reader(*panel.handler, panel.device);
    for (const Bytes& r : reports)
        panel.device.sendReport(r);
    // The touches are collected only after finish() on the reader.
    reader.finish();
    std::vector<Touch> out;
    for (const host::TouchReport& t : panel.touches.reports())
        out.push_back({t.down, t.raw.x, t.raw.y});
    return out;
}

// A pressed pen report, status 0xE0, pressure 0x05. X = 0x12<<9 | 0x34<<1 | bit 1 of byte 9 = 9216
// + 104 + 1 = 9321. Y = 0x56<<9 | 0x78<<1 | bit 0 of byte 9 = 44032 + 240 + 1 = 44273.
const Bytes kPressed = {0x02, 0xE0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00, 0x03};

TEST(ZorlanUSBWacomTouch, DecodesPenReports)
{
    // Each case starts a fresh tablet. For example, in the largest position 0xFF<<9 | 0xFF<<1 | 1
    // gives 131071, the top of 17 bits. In the byte-9 case, 0x02 sets only X's lowest bit: 9321
    // and 44272.
    const struct {
        const char* what;
        std::vector<Bytes> reports;
        std::vector<Touch> touches;
    } cases[] = {
        {"pressed: X and Y of 17 bits", {kPressed}, {{true, 9321, 44273}}},
        {"the lowest bits from byte 9",
         {{0x02, 0xE0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00, 0x00},
          {0x02, 0xE0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00, 0x02}},
         {{true, 9320, 44272}, {true, 9321, 44272}}},
        {"near the screen, not pressed",
         {{0x02, 0xE0, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x03}},
         {{false, 9321, 44273}}},
        {"the pen leaving keeps the last position",
         {kPressed, {0x02, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x03}},
         {{true, 9321, 44273}, {false, 9321, 44273}}},
        {"leaving before any position",
         {{0x02, 0x80, 0x12, 0x34, 0x56, 0x78, 0x05, 0, 0, 3}},
         {{false, 0, 0}}},
        {"hovering (0xC0) and other statuses are not decoded",
         {{0x02, 0xC0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00, 0x03},
          {0x02, 0xA0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00, 0x03},
          {0x02, 0x00, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00, 0x03}},
         {}},
        {"other ids and short reports are not decoded",
         {{0x01, 0xE0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00, 0x03},
          {0x02, 0xE0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00}},
         {}},
        {"largest position",
         {{0x02, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x03}},
         {{true, 131071, 131071}}},
    };
    for (const auto& c : cases) {
        // Names the failing case in gtest's output.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(play(c.reports), c.touches);
    }
}

TEST(ZorlanUSBWacomTouch, HoveringReportsGoToThePcUndecoded)
{
    Panel panel(kName);
    ASSERT_TRUE(panel.handler);
    panel.handler->setThinPassthru(false);
    tp::testkit::EventRecorder events;
    const Bytes hovering = {0x02, 0xC0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x00, 0x00, 0x03};
    {
        tp::testkit::UsbReader reader(*panel.handler, panel.device);
        panel.device.sendReport(hovering);
        reader.finish();
    }
    // Exactly one posting, the hovering report byte for byte, and no touch made from it.
    ASSERT_EQ(events.count(), 1u);
    const ZorlanUSBEvent* posted = events.postings()[0].report;
    ASSERT_TRUE(posted);
    EXPECT_EQ(Bytes(posted->data(), posted->data() + posted->length()), hovering);
    EXPECT_EQ(panel.touches.count(), 0u);
}

// Two Cintiqs on one panel: each lifts its pen where its own pen was.
TEST(ZorlanUSBWacomTouch, EachTabletKeepsItsOwnLastPosition)
{
    Panel a(kName), b(kName);
    ASSERT_TRUE(a.handler && b.handler);
    const Bytes there = {0x02, 0xE0, 0x01, 0x00, 0x02, 0x00, 0x05, 0x00, 0x00, 0x00};
    const Bytes leaving = {0x02, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(a.handler->extractPosition(kPressed.data()), GfPoint(9321, 44273));
    // 0x01<<9 = 512 and 0x02<<9 = 1024, with byte 9 zero.
    EXPECT_EQ(b.handler->extractPosition(there.data()), GfPoint(512, 1024));
    // Status 0x80 gives each handler's own last position: a keeps 9321, 44273 even though b
    // decoded a position after it.
    EXPECT_EQ(a.handler->extractPosition(leaving.data()), GfPoint(9321, 44273));
    EXPECT_EQ(b.handler->extractPosition(leaving.data()), GfPoint(512, 1024));
}

TEST(ZorlanUSBWacomTouch, TouchhostPlaysTheStrokeAndKeepsThePcsPenMode)
{
    // The hovering report in between is not a touch; leaving lifts where the pen was.
    wacom_tests::expectTouchhostKeepsThePcsPenMode(
        kName, {"down 9321 44273", "down 9400 44300", "up 9400 44300"});
}

}  // namespace
