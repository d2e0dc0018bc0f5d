// The eGalax default handler over the report descriptor of a real eGalax controller: its mouse
// report decides on button 1, its finger and pen reports on the tip switch, each report with
// the targets aimed at its own id.

#include "usb/ZorlanEGalaxUsbHandler/ZorlanEGalaxUsbHandler.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

TP_USB_CONFORMANCE(ZorlanEGalaxUsbHandler);
TP_HANDLER_TABLE_TEST(ZorlanEGalaxUsbHandler);

namespace {

using hid_default::testing::Bytes;
using hid_default::testing::Session;

TEST(ZorlanEGalaxUsbHandler, EachReportOfTheControllerDecodesWithItsOwnLayout)
{
    Session s("ZorlanEGalaxUsbHandler");
    ASSERT_TRUE(s.bound);
    const struct {
        const char* what;
        Bytes report;
        bool down;
        GfPoint raw;
    } cases[] = {
        {"mouse, button 1", {0x01, 0x01, 0x34, 0x02, 0x78, 0x05}, true, {0x0234, 0x0578}},
        {"finger, tip", {0x04, 0x81, 0x34, 0x12, 0x78, 0x56}, true, {0x1234, 0x5678}},
        {"mouse, button 2 only", {0x01, 0x02, 0x34, 0x02, 0x78, 0x05}, false, {0x0234, 0x0578}},
        {"pen, tip and in range", {0x02, 0x03, 0x00, 0x08, 0x00, 0x04}, true, {0x0800, 0x0400}},
        {"finger, lifted", {0x04, 0x80, 0x34, 0x12, 0x78, 0x56}, false, {0x1234, 0x5678}},
        {"vendor report 3", Bytes(64, 0x03), false, {0, 0}},
        {"an id the device does not have", {0x09, 0x01, 0x34, 0x02, 0x78, 0x05}, false, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const host::TouchReport t = s.decode(c.report);
        EXPECT_EQ(t.down, c.down);
        EXPECT_EQ(t.raw, c.raw);
    }
}

}  // namespace
