// DTU pen reports: the pen switches and the pressed byte make the touch, positions are
// little-endian; and everything the Wacom handlers share.

#include "usb/ZorlanUSBWacomDTUTouch/ZorlanUSBWacomDTUTouch.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/WacomUsbCommon/testing/WacomTabletTests.h"

TP_USB_CONFORMANCE(ZorlanUSBWacomDTUTouch);
TP_HANDLER_TABLE_TEST(ZorlanUSBWacomDTUTouch);
TP_WACOM_TABLET_TESTS(ZorlanUSBWacomDTUTouch);

namespace {

using tp::sim::usb::Bytes;
using wacom_tests::Panel;

// Name each Panel is built from.
const char kName[] = "ZorlanUSBWacomDTUTouch";

// A report is decoded only with id 0x02 and at least eight bytes. It is down only when a switch
// bit (0x01 or 0x02) is set and the pressed byte at index 7 is nonzero, so 0xFC with pressed 5
// stays up. Every case encodes x=0x1234 and y=0x5678 little-endian (34 12, 78 56).
TEST(ZorlanUSBWacomDTUTouch, DecodesPenReports)
{
    const struct {
        const char* what;
        Bytes report;
        // decoded says whether the report yields a touch at all; down is the state that touch must
        // carry.
        bool decoded;
        bool down;
    } cases[] = {
        {"tip switch, pressed",
         {0x02, 0x01, 0x34, 0x12, 0x78, 0x56, 0x00, 0x05, 0x00, 0x00},
         true,
         true},
        {"tip switch, not pressed",
         {0x02, 0x01, 0x34, 0x12, 0x78, 0x56, 0x00, 0x00, 0, 0},
         true,
         false},
        {"barrel switch, pressed",
         {0x02, 0x02, 0x34, 0x12, 0x78, 0x56, 0x00, 0x01, 0, 0},
         true,
         true},
        {"both switches", {0x02, 0x03, 0x34, 0x12, 0x78, 0x56, 0x00, 0xFF, 0, 0}, true, true},
        {"no switch, pressed", {0x02, 0xFC, 0x34, 0x12, 0x78, 0x56, 0x00, 0x05, 0, 0}, true, false},
        {"eight bytes are enough", {0x02, 0x01, 0x34, 0x12, 0x78, 0x56, 0x00, 0x05}, true, true},
        {"another id", {0x03, 0x01, 0x34, 0x12, 0x78, 0x56, 0x00, 0x05, 0, 0}, false, false},
        {"too short for the pressed byte",
         {0x02, 0x01, 0x34, 0x12, 0x78, 0x56, 0x00},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel per case, so touches from one case never count in the next.
        Panel panel(kName);
        ASSERT_TRUE(panel.handler);
        {
            // finish() runs before the reader leaves scope, so the sent report has been read when
            // the touches are checked.
            tp::testkit::UsbReader reader(*panel.handler, panel.device);
            panel.device.sendReport(c.report);
            reader.finish();
        }
        const auto touches = panel.touches.reports();
        ASSERT_EQ(touches.size(), c.decoded ? 1u : 0u);
        if (c.decoded) {
            EXPECT_EQ(touches[0].down, c.down);
            // The position is the same for every decoded case, down or not: 0x1234=4660,
            // 0x5678=22136.
            EXPECT_EQ(touches[0].raw, GfPoint(0x1234, 0x5678));
        }
    }
}

// The expected strings are the emulator's stroke in decimal. 0x1234,0x5678 gives 4660 22136.
// 0x1300,0x5700 gives 4864 22272 twice, the last with pressed 0, so it lifts.
TEST(ZorlanUSBWacomDTUTouch, TouchhostPlaysTheStrokeAndKeepsThePcsPenMode)
{
    wacom_tests::expectTouchhostKeepsThePcsPenMode(
        kName, {"down 4660 22136", "down 4864 22272", "up 4864 22272"});
}

}  // namespace
