// The default HID handler: one SET_REPORT to single-input mode when it binds a digitizer with
// a Device Configuration collection, none otherwise; X, Y and touch learnt from the first
// reports, no touch before all three are known; read time-outs and signals read again.

#include "usb/ZorlanDefaultUsbHandler/ZorlanDefaultUsbHandler.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/HidDefaultEmulator.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

TP_USB_CONFORMANCE(ZorlanDefaultUsbHandler);
TP_HANDLER_TABLE_TEST(ZorlanDefaultUsbHandler);

namespace {

using hid_default::testing::Bytes;
using hid_default::testing::Session;
using tp::testkit::LogCapture;

const char kName[] = "ZorlanDefaultUsbHandler";

TEST(ZorlanDefaultUsbHandler, BindingSwitchesADigitizerToSingleInputWithOneSetReport)
{
    // The emulated Planar's 3M controller: Device Settings are feature report 0x11.
    tp::testkit::UsbPluginHarness h(kName);
    auto* controller = dynamic_cast<hid_default::emulation::Controller*>(h.emulator());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(h.attached() && h.attached()->bound());  // the host's handler binds first
    host::UsbHandlerPtr owned = h.create();
    ASSERT_TRUE(h.bind(*h.touchHandler(owned)));
    const auto transfers = controller->transfers();
    ASSERT_EQ(transfers.size(), 2u) << "one SET_REPORT per binding";
    for (const hid_default::emulation::ControlTransfer& t : transfers) {
        EXPECT_EQ(t.setup.bmRequestType, 0x21);
        EXPECT_EQ(t.setup.bRequest, 0x09);
        EXPECT_EQ(t.setup.wValue, 0x0311);
        EXPECT_EQ(t.setup.wIndex, 1);
        EXPECT_EQ(t.setup.wLength, 3);
        EXPECT_EQ(t.bytes(), (std::vector<uint8_t>{0x11, 0x01, 0x00}));
    }
}

TEST(ZorlanDefaultUsbHandler, APlainDeviceGetsNoRequest)
{
    // A Device Configuration collection without Device Settings (the eGalax 7200's), and a
    // plain mouse-like device.
    for (const char* plugin : {"Zorlan_0EEF_7200", "ZorlanDefaultUsbHandler3"}) {
        SCOPED_TRACE(plugin);
        tp::testkit::UsbPluginHarness emulated(plugin);
        tp::testkit::UsbPluginHarness h(kName, emulated.descriptors());
        host::UsbHandlerPtr owned = h.create();
        ASSERT_TRUE(h.bind(*h.touchHandler(owned)));
        EXPECT_TRUE(h.device().controlRecord().empty());
    }
}

// Report 1: button 1 alone. Report 2: tip switch, 7 pad bits, X, Y 0-4095.
const Bytes kSplitFields = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x09, 0x09, 0x01, 0x15, 0x00,
    0x25, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0x95, 0x07, 0x81, 0x03, 0xC0, 0x05,
    0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x02, 0x09, 0x42, 0x15, 0x00, 0x25, 0x01, 0x75,
    0x01, 0x95, 0x01, 0x81, 0x02, 0x95, 0x07, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x09,
    0x31, 0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xC0,
};

Bytes buttonReport(bool pressed) { return {0x01, uint8_t(pressed ? 1 : 0)}; }
Bytes tipReport(bool tip, int x, int y)
{
    return hid_default::emulation::pointReport(0x02, tip ? 1 : 0, x, y);
}

TEST(ZorlanDefaultUsbHandler, NoTouchBeforeXYAndTouchAreKnown)
{
    Session s(kName, host::usb::hidDevice(0x1234, 0x0001, kSplitFields));
    ASSERT_TRUE(s.bound);
    LogCapture log;
    // Only a touch field in report 1: nothing known to place a touch with.
    EXPECT_FALSE(s.decode(buttonReport(true)).down);
    EXPECT_FALSE(s.decode(buttonReport(true)).down);
    EXPECT_EQ(log.count("fields learnt"), 0u);
    // Report 2 brings all three.
    const host::TouchReport touch = s.decode(tipReport(true, 0x0123, 0x0456));
    EXPECT_TRUE(touch.down);
    EXPECT_EQ(touch.raw, GfPoint(0x0123, 0x0456));
    EXPECT_EQ(log.count("[ZorlanDefaultUSBHandler_HID] X, Y and touch fields learnt (reports 2, "
                        "2, 2; 3 refreshed)"),
              1u);
    // From now on report 1 refreshes nothing learnt; report 2 moves and lifts.
    EXPECT_TRUE(s.decode(buttonReport(false)).down);
    EXPECT_EQ(s.decode(tipReport(true, 0x0200, 0x0300)).raw, GfPoint(0x0200, 0x0300));
    EXPECT_FALSE(s.decode(tipReport(false, 0x0200, 0x0300)).down);
    EXPECT_EQ(log.count("fields learnt"), 1u);
}

TEST(ZorlanDefaultUsbHandler, FieldsLearntAcrossReportsAreEachRefreshedOnce)
{
    // Report 1: X and Y. Report 2: tip switch. Report 1 comes twice before the tip is known.
    const Bytes descriptor = {
        0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31,
        0x15, 0x00, 0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0x85, 0x02, 0x05,
        0x0D, 0x09, 0x42, 0x25, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0,
    };
    Session s(kName, host::usb::hidDevice(0x1234, 0x0002, descriptor));
    ASSERT_TRUE(s.bound);
    LogCapture log;
    const Bytes position = {0x01, 0x23, 0x01, 0x56, 0x04};
    EXPECT_FALSE(s.decode(position).down);
    EXPECT_FALSE(s.decode(position).down);
    EXPECT_TRUE(s.decode({0x02, 0x01}).down);
    EXPECT_EQ(log.count("fields learnt (reports 1, 1, 2; 3 refreshed)"), 1u);
    EXPECT_EQ(s.touches().back().raw, GfPoint(0x0123, 0x0456));
}

TEST(ZorlanDefaultUsbHandler, ASingleFingerIsReadFromTheFirstOfSeveralContacts)
{
    // The emulated 3M's report 0x10 holds ten contacts; a finger fills the first.
    Session s(kName);
    ASSERT_TRUE(s.bound);
    Bytes r(62, 0);
    r[0] = 0x10;
    r[1] = 0x07;  // tip, in range, confidence
    r[3] = 0x34, r[4] = 0x12, r[5] = 0x78, r[6] = 0x56;
    r[61] = 1;
    const host::TouchReport t = s.decode(r);
    EXPECT_TRUE(t.down);
    EXPECT_EQ(t.raw, GfPoint(0x1234, 0x5678));
}

}  // namespace
