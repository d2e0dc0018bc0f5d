// The eGalax 0EEF:7200 handler: after a report with status byte 0x81, a status of 0x81 is a
// touch and 0x80 a release whatever the touch field says; any other pair of status bytes
// leaves the decision to the touch field. The previous status is the plug-in's, shared by its
// handlers.

#include "usb/Zorlan_0EEF_7200/Zorlan_0EEF_7200.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

TP_USB_CONFORMANCE(Zorlan_0EEF_7200);
TP_HANDLER_TABLE_TEST(Zorlan_0EEF_7200);

namespace {

using hid_default::testing::Bytes;
using hid_default::testing::Session;

const char kName[] = "Zorlan_0EEF_7200";

// No report ids: button 1 and 7 pad bits, a vendor status byte, X and Y 0-32767. The status
// byte and the touch field are apart, so that they can disagree.
const Bytes kStatusApart = {
    0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x05, 0x09, 0x09, 0x01, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0x95, 0x07, 0x81, 0x03, 0x06, 0x00, 0xFF, 0x09,
    0x01, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x05, 0x01, 0x09, 0x30,
    0x09, 0x31, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xC0,
};

Bytes report(uint8_t status, bool button)
{
    return {uint8_t(button ? 1 : 0), status, 0x34, 0x12, 0x78, 0x56};
}

host::usb::DeviceDescriptors device() { return host::usb::hidDevice(0x0EEF, 0x7200, kStatusApart); }

TEST(Zorlan_0EEF_7200, StatusPairsOverrideTheTouchFieldOnlyAfter0x81)
{
    Session s(kName, device());
    ASSERT_TRUE(s.bound);
    const struct {
        Bytes report;
        bool down;
    } steps[] = {
        {report(0x00, false), false},  // whatever came before: 0x00 is no status pair
        {report(0x81, false), false},  // after 0x00: the touch field
        {report(0x81, false), true},   // 0x81, 0x81: touching
        {report(0x80, true), false},   // 0x81, 0x80: released
        {report(0x80, true), true},    // after 0x80: the touch field
        {report(0x81, true), true},   {report(0x82, false), false},  // 0x81, 0x82: the touch field
        {report(0x81, false), false}, {report(0x80, true), false},
        {report(0x81, true), true},   {{0x01}, true},  // too short for a status: the touch field...
        {report(0x80, true), true},                    // ...and no 0x81 before this one
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const host::TouchReport t = s.decode(steps[i].report);
        EXPECT_EQ(t.down, steps[i].down);
        EXPECT_EQ(t.raw, steps[i].report.size() >= 6 ? GfPoint(0x1234, 0x5678) : GfPoint(0, 0));
    }
}

TEST(Zorlan_0EEF_7200, TheNextHandlerStartsFromThePreviousStatusTheLastOneLeft)
{
    Session s(kName, device());
    ASSERT_TRUE(s.bound);
    EXPECT_TRUE(s.decode(report(0x81, true)).down);
    s.next();
    EXPECT_FALSE(s.decode(report(0x80, true)).down) << "0x81 then 0x80 across the handlers";
}

}  // namespace
