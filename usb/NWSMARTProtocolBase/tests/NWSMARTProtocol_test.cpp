// The NextWindow/SMART protocol 6 and 7 plug-ins through their real plug-in files: the
// touch-mode request and its echo, the lines binding logs, touch and position from the report
// bytes, forwarding to the PC decided at touch transitions, and how reading ends.

#include <gtest/gtest.h>

#include "contract/USBTouchHandler.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "usb/SmartHidCommon/testing/SmartUsbController.h"

namespace {

using smart::testing::ControlTransfer;
using smart::testing::ModeAnswer;
using smart::testing::SmartUsbController;
using tp::sim::usb::Bytes;
using tp::testkit::EventRecorder;
using tp::testkit::LogCapture;
using tp::testkit::UsbPluginHarness;
using tp::testkit::UsbReader;

// One row per plug-in: the mode byte its touch-mode request must carry, and the display name its
// creation line must show.
const struct Protocol {
    const char* plugin;
    uint8_t mode;
    const char* displayName;
} kProtocols[] = {
    {"NWSMARTProtocol6UsbHandler", 0x33, "NextWindow/SMART Protocol 6 USB Handler"},
    {"NWSMARTProtocol7UsbHandler", 0x00, "NextWindow/SMART Protocol 7 USB Handler"},
};

// "[PE] <unit>(<line>) <function> - <text>": the line's text, or "" when it has not that form.
std::string peText(const std::string& message, const std::string& unit, const std::string& function)
{
    // The unit must follow "[PE] " directly; rfind at position 0 is a prefix test.
    const std::string head = "[PE] " + unit + "(";
    if (message.rfind(head, 0) != 0)
        return "";
    size_t at = head.size();
    const size_t close = message.find(") ", at);
    // The line number must be one or more digits running up to ") ": with unit U and function f,
    // "[PE] U(12) f - x" passes, while "[PE] U() f - x" and "[PE] U(1a) f - x" give "".
    if (close == std::string::npos || close == at ||
        message.find_first_not_of("0123456789", at) != close)
        return "";
    at = close + 2;
    const std::string tail = function + " - ";
    if (message.compare(at, tail.size(), tail) != 0)
        return "";
    // Everything after "<function> - " is the text, "x" in the example above.
    return message.substr(at + tail.size());
}

// A handler of the plug-in bound to its emulated controller.
struct Bound {
    UsbPluginHarness h;
    host::UsbHandlerPtr owned;
    ZorlanTouchHandler* handler = nullptr;
    // bound is false when create gave no touch handler or bind failed.
    bool bound = false;

    explicit Bound(const std::string& plugin) : h(plugin)
    {
        EXPECT_TRUE(h.raw());  // the host's own handler first: its lines are not the test's
        owned = h.create();
        handler = UsbPluginHarness::touchHandler(owned);
        bound = handler && h.bind(*handler);
    }
    // dynamic_cast gives null when the emulator is not a SMART controller.
    SmartUsbController* controller() { return dynamic_cast<SmartUsbController*>(h.emulator()); }
};

Bytes report(uint8_t id, uint8_t touch, int x = 0x1234, int y = 0x5678)
{
    // Eight-byte reports, one more than the seven the default layout needs, so each one is
    // decoded.
    return smart::testing::podiumReport(id, touch, x, y, 8);
}

TEST(NWSMARTProtocol, TheTouchModeRequestSucceedsOnlyOnTheExactEcho)
{
    for (const Protocol& p : kProtocols) {
        // Only the exact reply 02 02 <mode> binds. p.mode ^ 0x33 turns 0x33 into 0x00 and 0x00
        // into 0x33, giving the other protocol's mode.
        const struct {
            const char* what;
            ModeAnswer answer;
            Bytes reply;  // what comes back in place of the data, for ModeAnswer::Replaced
            bool bound;
        } cases[] = {
            {"echoed", ModeAnswer::Ack, {}, true},
            {"the other protocol's mode",
             ModeAnswer::Replaced,
             {0x02, 0x02, uint8_t(p.mode ^ 0x33)},
             false},
            {"another report id", ModeAnswer::Replaced, {0x03, 0x02, p.mode}, false},
            {"refused", ModeAnswer::Stall, {}, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << p.plugin << ": " << c.what);
            UsbPluginHarness h(p.plugin);
            SmartUsbController* controller = dynamic_cast<SmartUsbController*>(h.emulator());
            ASSERT_TRUE(controller && h.raw());
            controller->modeAnswer = c.answer;
            controller->modeReply = c.reply;
            // Counted before create, so the single new transfer is the touch-mode request that
            // bind sends.
            const size_t before = controller->transfers().size();
            host::UsbHandlerPtr owned = h.create();
            ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);
            ASSERT_TRUE(handler);
            LogCapture log;
            // bind returns what PutDeviceIntoNextWindowTouchMode returned.
            EXPECT_EQ(h.bind(*handler), c.bound);

            const std::vector<ControlTransfer> sent = controller->transfers();
            ASSERT_EQ(sent.size(), before + 1);
            const ControlTransfer& t = sent.back();
            EXPECT_EQ(t.setup.bmRequestType, 0x21);
            EXPECT_EQ(t.setup.bRequest, 0x09);
            EXPECT_EQ(t.setup.wValue, 0x0302);
            EXPECT_EQ(t.setup.wIndex, 0);
            EXPECT_EQ(t.setup.wLength, 3);
            EXPECT_EQ(t.bytes(), (Bytes{0x02, 0x02, p.mode}));

            // A stall hands nothing back, so the handler's zero-filled buffer shows 00 00 00.
            const Bytes back = c.answer == ModeAnswer::Ack     ? t.bytes()
                               : c.answer == ModeAnswer::Stall ? Bytes{0, 0, 0}
                                                               : c.reply;
            char want[64];
            snprintf(want, sizeof want, "Send_Setup() returned 0x%02X, 0x%02X, 0x%02X", back[0],
                     back[1], back[2]);
            // The touch-mode line is the last line binding logs.
            const std::string last = log.messages().back();
            EXPECT_EQ(peText(last, p.plugin,
                             std::string("virtual bool ") + p.plugin +
                                 "::PutDeviceIntoNextWindowTouchMode()"),
                      want)
                << last;
            EXPECT_EQ(log.levelOf("Send_Setup() returned"), "Info");
        }
    }
}

TEST(NWSMARTProtocol, BindingLogsTheTouchEndpointsDescriptorThenTheReportSize)
{
    // The signature as __PRETTY_FUNCTION__ spells it, which PE_LOG puts in each line.
    const std::string function =
        "virtual bool NWSMARTProtocolBase::InitTouchHandler(DeviceInfoPtr&)";
    for (bool descriptor : {true, false}) {
        SCOPED_TRACE(descriptor ? "with its descriptor" : "without a descriptor");
        UsbPluginHarness h(kProtocols[0].plugin);
        const DeviceInfoPtr raw = h.raw();
        ASSERT_TRUE(raw);
        PHUB_DEVICEPORT& port = *raw->getDevicePort();
        // The touch endpoint as the host's records have it (the control endpoint, which the
        // table's quirk takes the SMART boards' touch interface over to).
        const unsigned char* ep = port.endpoint(port.touch_ep);
        ASSERT_TRUE(ep);
        // Takes the descriptor away from the port record so that the handler logs its
        // no-descriptor line instead.
        if (!descriptor)
            port.ep_desc[port.touch_ep] = nullptr;
        host::UsbHandlerPtr owned = h.create();
        ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);
        ASSERT_TRUE(handler);
        LogCapture log;
        EXPECT_TRUE(h.bind(*handler)) << "the touch mode is set all the same";
        std::vector<std::string> want = {"Device ID           = 0x" + [&] {
            char id[16];
            snprintf(id, sizeof id, "%02X", raw->getDeviceId());
            return std::string(id);
        }()};
        const char* names[] = {"length              = 0x", "type                = 0x",
                               "address             = 0x", "attributes          = 0x",
                               "max_packet_size_lsb = 0x", "max_packet_size_msb = 0x",
                               "interval            = 0x"};
        // The names follow the order in which the handler logs the seven bytes; they are expected
        // only while the descriptor is there.
        for (int i = 0; i < 7; ++i) {
            char byte[8];
            snprintf(byte, sizeof byte, "%02X", ep[i]);
            if (descriptor)
                want.push_back(names[i] + std::string(byte));
        }
        if (!descriptor)
            want.push_back("endpoint " + std::to_string(port.touch_ep) + " has no descriptor");
        want.push_back("HID Report Size     = " + std::to_string(raw->touch_report_size()));
        const auto messages = log.messages();
        // One line more than want: the touch-mode line that ends binding.
        ASSERT_EQ(messages.size(), want.size() + 1) << ::testing::PrintToString(messages);
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(peText(messages[i], "NWSMARTProtocolBase", function), want[i]) << messages[i];
        EXPECT_EQ(handler->reportSize(), raw->touch_report_size());
    }
}

TEST(NWSMARTProtocol, TouchAndPositionComeFromBytesOneAndThreeToSixOfEveryReport)
{
    // Touch is bit 0 of byte 1, whatever the other bits: 0x02 and 0xFE are lifted, 0x03 and 0x81
    // touching.
    const struct {
        Bytes report;
        bool down;
        GfPoint raw;
    } cases[] = {
        {report(0x01, 0x01), true, {0x1234, 0x5678}},
        {report(0x01, 0x02), false, {0x1234, 0x5678}},
        {report(0x01, 0x03, 0xFFFF, 0), true, {0xFFFF, 0}},
        {report(0x07, 0x81, 0, 0xFFFF), true, {0, 0xFFFF}},  // whatever the report id
        {report(0x00, 0xFE), false, {0x1234, 0x5678}},
        {Bytes{0x01, 0x01, 0x00, 0x34, 0x12, 0x78}, false, {}},  // too short: not decoded
    };
    // Both plug-ins must decode the same bytes the same way, since the base does the decoding.
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.plugin);
        Bound b(p.plugin);
        ASSERT_TRUE(b.bound);
        UsbReader reader(*b.handler, b.h.device());
        for (const auto& c : cases)
            b.h.device().sendReport(c.report);
        reader.finish();
        const auto touches = b.h.touches().reports();
        // The six-byte report is shorter than the seven bytes the layout needs, so it yields no
        // touch.
        ASSERT_EQ(touches.size(), std::size(cases) - 1);
        for (size_t i = 0; i < touches.size(); ++i) {
            EXPECT_EQ(touches[i].down, cases[i].down) << i;
            EXPECT_EQ(touches[i].raw, cases[i].raw) << i;
        }
    }
}

// A touch sink that changes the input manager's forwarding flag as touches come in: on the
// reader's thread, after the report's decision and before the next report is read.
struct FlagAfterTouch : host::TouchSink {
    // flags[i] is set after touch i, so it is the flag in place when report i + 1 is read.
    std::vector<bool> flags;  // the flag to set after touch i
    size_t seen = 0;
    // Installed through a default member initialiser, so construction installs the sink and the
    // destructor puts the previous one back.
    host::TouchSink* previous = host::setTouchSink(this);
    ~FlagAfterTouch() override { host::setTouchSink(previous); }
    void touch(const host::TouchReport&) override
    {
        // Touches past the end of the list leave the flag alone but are still counted.
        if (seen < flags.size())
            PHALKeeper::Instance()->getInputManager()->setForwardReports(flags[seen]);
        ++seen;
    }
};

TEST(NWSMARTProtocol, ReportsGoToThePcAsTheInputManagerWantedAtTheLastTouchTransition)
{
    // Trace: report 0 is read with m_forwardToPc still false, and its touch-down then samples
    // true. Reports 1 to 3 go out on that true although the flag is false. The release at 3
    // samples false, so 4 is held. 5 is held too, because forwarding is decided before decoding;
    // its touch-down samples true for 6.
    const struct {
        bool flag;  // the input manager's flag when the report is read
        bool touching;
        bool forwarded;
    } steps[] = {
        {true, true, false},   // nothing asked since construction; the flag is asked now
        {false, true, true},   // the touch goes on: not asked again
        {false, true, true},   //
        {false, false, true},  // still the answer of the touch-down; asked again at the release
        {true, false, false},  //
        {true, true, false},   // asked again at the touch-down
        {true, true, true},    //
    };
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.plugin);
        tp::testkit::ForwardingGate restore(nullptr, steps[0].flag);
        Bound b(p.plugin);
        ASSERT_TRUE(b.bound);
        FlagAfterTouch flags;
        // Step 0's flag is the one in place before any touch, so the per-touch list starts at step
        // 1.
        for (size_t i = 1; i < std::size(steps); ++i)
            flags.flags.push_back(steps[i].flag);
        EventRecorder events;
        std::vector<Bytes> sent;
        {
            UsbReader reader(*b.handler, b.h.device());
            for (size_t i = 0; i < std::size(steps); ++i) {
                // X differs at each step, so every report in posted is distinct.
                sent.push_back(report(0x01, steps[i].touching, 0x100 + int(i), 0x200));
                b.h.device().sendReport(sent.back());
            }
            reader.finish();
        }
        std::vector<Bytes> want;
        for (size_t i = 0; i < std::size(steps); ++i)
            if (steps[i].forwarded)
                want.push_back(sent[i]);
        std::vector<Bytes> posted;
        for (const EventRecorder::Posting& e : events.postings()) {
            // Every posting must carry the raw report it forwarded.
            ASSERT_TRUE(e.report);
            posted.emplace_back(e.report->data(), e.report->data() + e.report->length());
        }
        EXPECT_EQ(posted, want);
    }
}

TEST(NWSMARTProtocol, AReadOfNothingEndsReadingSilently)
{
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.plugin);
        Bound b(p.plugin);
        ASSERT_TRUE(b.bound);
        LogCapture log;
        UsbReader reader(*b.handler, b.h.device());
        b.h.device().sendReport(report(0x01, 0x01));
        b.h.device().sendReport({});  // a read of 0 bytes
        // Waits until the empty read has ended the reader's first loop before the next report
        // arrives.
        ASSERT_TRUE(b.h.device().waitDrained(5000));
        b.h.device().sendReport(report(0x01, 0x00));
        reader.finish();
        // Once after the empty report, once when the device went.
        EXPECT_EQ(reader.results(), (std::vector<int>{0, 0}));
        // Ending on a zero-byte read writes no line.
        EXPECT_TRUE(log.messages().empty()) << log.messages()[0];
        // The touching and lifted reports are decoded; the empty one is not.
        EXPECT_EQ(b.h.touches().count(), 2u);
    }
}

TEST(NWSMARTProtocol, CreationLogsTheHandlersNameAndTheBaseItsBuild)
{
    // "Built on Mmm dd yyyy at hh:mm:ss", the compiler's date and time of the unit.
    const auto built = [](const std::string& text) {
        // 9 is a digit, # a space or a digit (the compiler pads a one-digit day with a space), ^
        // an upper-case letter, _ a lower-case one; any other character must match itself.
        const std::string shape = "Built on ^__ #9 9999 at 99:99:99";
        if (text.size() != shape.size())
            return false;
        for (size_t i = 0; i < shape.size(); ++i) {
            const char c = text[i];
            const bool fits = shape[i] == '9'   ? isdigit(c)
                              : shape[i] == '#' ? c == ' ' || isdigit(c)
                              : shape[i] == '^' ? isupper(c)
                              : shape[i] == '_' ? islower(c)
                                                : c == shape[i];
            if (!fits)
                return false;
        }
        return true;
    };
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.plugin);
        UsbPluginHarness h(p.plugin);
        LogCapture log;
        host::UsbHandlerPtr owned = h.create();
        ASSERT_TRUE(owned);
        const auto messages = log.messages();
        // Exactly two lines: the creation line from the exported factory, then the build line from
        // the base constructor.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(peText(messages[0], p.plugin,
                         "CalibratedTouchHandler* CreateUSBTouchHandler(const char*)"),
                  std::string("Creating a ") + p.displayName);
        const std::string text = peText(messages[1], "NWSMARTProtocolBase",
                                        "NWSMARTProtocolBase::NWSMARTProtocolBase(const char*)");
        EXPECT_TRUE(built(text)) << messages[1];
        // PE_LOG logs at level 1, which the log capture reports as Info.
        EXPECT_EQ(log.levelOf("Built on"), "Info");
    }
}

}  // namespace
