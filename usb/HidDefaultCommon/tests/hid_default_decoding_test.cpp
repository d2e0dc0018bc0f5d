// What the HID default plug-ins share, run on each: reports with ids are decoded with the
// query targets aimed at each report's own id; a device without a report descriptor binds and
// decodes nothing; one without a button is refused by the query-target handlers; reports
// shorter than their fields, and fields beyond what a read can hold, read as nothing; the PC's
// fetch of the report descriptor readies its port on a line that names the handler.

#include <gtest/gtest.h>

#include "contract/ZorlanRawUSBDevice.h"
#include "sim/testkit/LogCapture.h"
#include "usb/HidDefaultCommon/testing/HidDefaultEmulator.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

namespace {

using hid_default::testing::Bytes;
using hid_default::testing::ManualTime;
using hid_default::testing::Session;
using tp::testkit::LogCapture;

const char* const kQueryTargetPlugins[] = {
    "ZorlanDefaultUsbHandler1", "ZorlanDefaultUsbHandler2", "ZorlanDefaultUsbHandler3",
    "Zorlan_0EEF_7200",         "Zorlan_222A_0001",         "ZorlanEGalaxUsbHandler",
};

std::vector<std::string> allPlugins()
{
    std::vector<std::string> all(std::begin(kQueryTargetPlugins), std::end(kQueryTargetPlugins));
    all.push_back("ZorlanDefaultUsbHandler");
    return all;
}

// Report 1, a mouse: button 1 and 7 pad bits, X, Y. Report 4, a finger: tip switch, in range
// and 6 pad bits, a contact id byte, X, Y. X and Y sit one byte further on in report 4.
const Bytes kTwoReports = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x09,
    0x01, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0x95, 0x07, 0x81, 0x03,
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02,
    0xC0, 0xC0, 0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x22, 0xA1, 0x02, 0x09,
    0x42, 0x09, 0x32, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x02, 0x81, 0x02, 0x95, 0x06,
    0x81, 0x03, 0x09, 0x51, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x05, 0x01,
    0x09, 0x30, 0x09, 0x31, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xC0, 0xC0,
};

Bytes mouse(bool button, int x, int y)
{
    return hid_default::emulation::pointReport(0x01, button ? 1 : 0, x, y);
}
Bytes finger(bool tip, int x, int y)
{
    return {
        0x04,           uint8_t(tip ? 0x03 : 0x02), 0x07, uint8_t(x), uint8_t(x >> 8), uint8_t(y),
        uint8_t(y >> 8)};
}

TEST(HidDefaultReportIds, EveryReportIsDecodedWithTheTargetsAimedAtItsOwnId)
{
    const struct {
        Bytes report;
        bool down;
        GfPoint raw;
    } stream[] = {
        {finger(true, 0x0111, 0x0222), true, {0x0111, 0x0222}},
        {mouse(true, 0x0333, 0x0444), true, {0x0333, 0x0444}},
        {finger(true, 0x0555, 0x0666), true, {0x0555, 0x0666}},
        {finger(false, 0x0555, 0x0666), false, {0x0555, 0x0666}},
        {mouse(false, 0x0777, 0x0888), false, {0x0777, 0x0888}},
        {mouse(true, 0x0999, 0x0AAA), true, {0x0999, 0x0AAA}},
        {finger(true, 0x0BBB, 0x0CCC), true, {0x0BBB, 0x0CCC}},
        {{0x09, 0x01, 0x07, 0x11, 0x11, 0x22, 0x22}, false, {0, 0}},  // an id it does not have
    };
    for (const char* plugin : kQueryTargetPlugins) {
        SCOPED_TRACE(plugin);
        // The status byte and the debounce decide by rules of their own.
        const std::string name = plugin;
        const bool ownRule =
            name == "ZorlanDefaultUsbHandler1" || name == "ZorlanDefaultUsbHandler3";
        ManualTime time;  // no release is made up in between
        Session s(plugin, host::usb::hidDevice(0x0EEF, 0x0001, kTwoReports));
        ASSERT_TRUE(s.bound);
        for (size_t i = 0; i < std::size(stream); ++i) {
            SCOPED_TRACE(i);
            const host::TouchReport t = s.decode(stream[i].report);
            EXPECT_EQ(t.raw, stream[i].raw);
            if (!ownRule) {
                EXPECT_EQ(t.down, stream[i].down);
            }
        }
    }
}

// X, Y and a tip switch, no button.
const Bytes kTipOnly = {
    0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x09, 0x42, 0x15, 0x00, 0x25, 0x01, 0x75,
    0x01, 0x95, 0x01, 0x81, 0x02, 0x95, 0x07, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30,
    0x09, 0x31, 0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xC0,
};

TEST(HidDefaultPassThrough, TheReadyLineNamesTheHandlersLocalHandler)
{
    for (const std::string& plugin : allPlugins()) {
        SCOPED_TRACE(plugin);
        Session s(plugin);
        ASSERT_TRUE(s.bound);
        tp::sim::usb::SimulatedPcPort pc;
        int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
        LogCapture log;
        LECB request = tp::testkit::requestBlock(0x81, 6, 0x2200, 0, 0x40);
        EXPECT_EQ(s.handler->local_handler(&request, fds, 2), 0);
        const std::string line = "virtual int " + plugin +
                                 "::local_handler(LECB*, int*, int) setting touch driver ready on "
                                 "phub(2)";
        EXPECT_EQ(log.count(line), 1u);
        EXPECT_EQ(log.levelOf(line), "Diag");
        for (int port = 0; port < 4; ++port)
            EXPECT_EQ(s.handler->deviceReady(port), port == 2) << port;
    }
}

TEST(HidDefaultBinding, ADeviceWithoutAReportDescriptorBindsAndDecodesNothing)
{
    for (const std::string& plugin : allPlugins()) {
        SCOPED_TRACE(plugin);
        LogCapture log;
        Session s(plugin, host::usb::hidDevice(0x0EEF, 0x0001, Bytes()));
        EXPECT_TRUE(s.bound);
        EXPECT_EQ(s.handler->reportSize(), 0u);
        EXPECT_EQ(log.count("No report descriptor present -- must not be a HID device"), 2u)
            << "the host's binding and the session's";
        EXPECT_EQ(log.levelOf("No report descriptor present"), "ERROR");
        s.send({0x01, 0x01, 0x34, 0x12, 0x78, 0x56});
        s.send({0x04, 0x03, 0x07, 0x34, 0x12, 0x78, 0x56});
        s.finish();
        EXPECT_EQ(s.touches().size(), 0u);
    }
}

TEST(HidDefaultBinding, ADeviceWithoutAButtonIsRefusedByTheQueryTargetHandlers)
{
    for (const std::string& plugin : allPlugins()) {
        SCOPED_TRACE(plugin);
        const bool learns = plugin == "ZorlanDefaultUsbHandler";
        LogCapture log;
        Session s(plugin, host::usb::hidDevice(0x0EEF, 0x0001, kTipOnly));
        EXPECT_EQ(s.bound, learns);
        EXPECT_EQ(log.count("Unable to find button for device!"), learns ? 0u : 2u);
        if (learns) {
            const host::TouchReport t = s.decode({0x01, 0x34, 0x02, 0x78, 0x05});
            EXPECT_TRUE(t.down);
            EXPECT_EQ(t.raw, GfPoint(0x0234, 0x0578));
        } else {
            EXPECT_EQ(log.levelOf("Unable to find button"), "ERROR");
        }
    }
}

// No report ids: button 1 and 7 pad bits, 1028 constant bytes, then X and Y: X lies at bytes
// 1029-1030, beyond what one read into the packet holds.
Bytes farFields()
{
    return {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x09, 0x01, 0x15, 0x00,
            0x25, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0x95, 0x07, 0x81, 0x03,
            0x75, 0x08, 0x96, 0x04, 0x04, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x09,
            0x31, 0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xC0};
}

// The tip-only layout with a button 1 in place of the tip: X in bytes 1-2, Y in bytes 3-4.
Bytes nearFields()
{
    Bytes d = kTipOnly;
    d[0] = 0x05, d[1] = 0x09, d[6] = 0x09, d[7] = 0x01;  // Button page, button 1
    return d;
}

TEST(HidDefaultBadReports, FieldsBeyondTheReportReadAsNothingAndNothingBeyondTheReportIsRead)
{
    for (const std::string& plugin : allPlugins()) {
        SCOPED_TRACE(plugin);
        const bool keepsValues = plugin == "ZorlanDefaultUsbHandler";  // the parser's way
        ManualTime time;
        {
            // Reports cut short after the button, after X's first byte, after X.
            Session s(plugin, host::usb::hidDevice(0x0EEF, 0x0001, nearFields()));
            ASSERT_TRUE(s.bound);
            EXPECT_EQ(s.decode({0x01, 0x34, 0x02, 0x78, 0x05}).raw, GfPoint(0x0234, 0x0578));
            const GfPoint before(keepsValues ? 0x0234 : 0, keepsValues ? 0x0578 : 0);
            EXPECT_EQ(s.decode({0x01}).raw, before);
            EXPECT_EQ(s.decode({0x01, 0x99}).raw, before);
            EXPECT_EQ(s.decode({0x01, 0x35, 0x02}).raw, GfPoint(0x0235, before.y));
        }
        {
            // A report longer than the packet: the read stops at the packet's end, where X and
            // Y are not.
            Session s(plugin, host::usb::hidDevice(0x0EEF, 0x0001, farFields()),
                      [](tp::testkit::UsbPluginHarness& h) {
                          h.raw()->getDevicePort()->touch_size = 1033;
                      });
            ASSERT_TRUE(s.bound);
            EXPECT_EQ(s.handler->reportSize(), 1033u);
            Bytes r(1033, 0x11);
            r[0] = 0x01;
            EXPECT_EQ(s.decode(r).raw, GfPoint(0, 0));
        }
    }
}

}  // namespace
