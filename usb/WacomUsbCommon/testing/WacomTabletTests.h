#pragma once
// What both Wacom tablet handlers must do alike, run against each plug-in from its own test
// program (one line, after the includes):
//
//   TP_WACOM_TABLET_TESTS(ZorlanUSBWacomTouch);
//
// The line also puts the whole program on driven time (sim/testkit/TestClock.h): every handler
// that is bound waits twice for a second before its pen-mode requests, and those waits, cut
// short, are what the tests read back instead of sleeping through them. The conformance suite
// in the same program binds handlers many times and profits alike.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/RecordingTouchSink.h"
#include "host/usb/PassThroughPort.h"
#include "host/usb/UsbHost.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/SerialPluginHarness.h"
#include "sim/testkit/TestClock.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "usb/UsbCommon/testing/TouchhostRun.h"
#include "usb/WacomUsbCommon/testing/WacomTabletEmulator.h"

namespace wacom_tests {

using tp::sim::usb::Bytes;
using UsbSetup = tp::sim::usb::Setup;

class DrivenPenModeWaits : public ::testing::Environment {
public:
    void SetUp() override { tp::testkit::TestClock::setDriven(true); }
    void TearDown() override { tp::testkit::TestClock::setDriven(false); }
};

// The plug-in's emulated tablet behind a device node, every control transfer noted with the
// driven time it came at; the tablet refuses them all when `refusing`.
class WatchedTablet : public tp::sim::usb::DeviceModel {
public:
    WatchedTablet(const std::string& plugin, bool refusing)
        : m_emulator(tp::sim::EmulatorRegistry::createUsb(plugin)), m_refusing(refusing)
    {
    }

    struct Seen {
        UsbSetup setup;
        Bytes data;
        long long at;
    };

    int control(const UsbSetup& setup, uint8_t* data) override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            Bytes out;
            if (!(setup.bmRequestType & 0x80))
                out.assign(data, data + setup.wLength);
            m_seen.push_back({setup, out, tp::testkit::TestClock::now()});
        }
        if (m_refusing || !m_emulator)
            return -EPIPE;
        return m_emulator->control(setup, data);
    }

    std::vector<Seen> seen() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_seen;
    }

    tp::sim::UsbControllerEmulator* emulator() const { return m_emulator.get(); }

private:
    std::unique_ptr<tp::sim::UsbControllerEmulator> m_emulator;
    bool m_refusing;
    mutable std::mutex m_lock;
    std::vector<Seen> m_seen;
};

// The tablet plugged into the panel as the host does it: the handler created and bound.
struct Panel {
    explicit Panel(const std::string& plugin, bool refusing = false)
        : tablet(plugin, refusing), device(&tablet, 20)
    {
        EXPECT_TRUE(tablet.emulator()) << "no emulated tablet for " << plugin;
        if (!tablet.emulator())
            return;
        host::usb::AttachOptions options;
        options.pluginDir = tp::testkit::pluginDir();
        options.plugin = plugin;
        std::string error;
        attached =
            host::usb::attach(tablet.emulator()->descriptors(), device.node(), options, &error);
        EXPECT_TRUE(attached && attached->bound()) << error;
        handler = attached ? attached->handler() : nullptr;
    }

    WatchedTablet tablet;
    tp::sim::usb::SimulatedDevice device;
    std::unique_ptr<host::usb::UsbDevice> attached;
    ZorlanTouchHandler* handler = nullptr;
    tp::sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    host::RecordingTouchSink touches;
};

inline std::string setupText(const UsbSetup& s)
{
    char text[40];
    snprintf(text, sizeof text, "%02x %02x %04x %04x %04x", s.bmRequestType, s.bRequest, s.wValue,
             s.wIndex, s.wLength);
    return text;
}

// touchhost --emulate --pc: the tablet's stroke prints `touches`, and after enumeration the
// PC's driver tries to set its own modes, which the handler answers, while its GET_REPORT
// reaches the tablet, still in the handler's pen mode.
inline void expectTouchhostKeepsThePcsPenMode(const std::string& plugin,
                                              const std::vector<std::string>& touches)
{
    const usb_testing::TouchhostRun run({"--emulate", "--pc", plugin});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.touches, touches);
    const std::vector<std::string> protocol = {
        "pc 21 09 0302 0001 0002 -> ack (handler)",
        "pc 21 09 0308 0001 0005 -> ack (handler)",
        "pc a1 01 0302 0001 0002 -> ack 0202 (device)",
    };
    ASSERT_GE(run.pc.size(), protocol.size()) << run.out;
    EXPECT_EQ(run.lastPc(protocol.size()), protocol) << run.out;
}

class WacomTablet : public ::testing::TestWithParam<std::string> {};

TEST_P(WacomTablet, PutsTheTabletInPenModeOnceWithASecondBetweenRequests)
{
    tp::testkit::TestClock::takePauses();
    tp::testkit::LogCapture log;
    Panel panel(GetParam());
    ASSERT_TRUE(panel.handler);
    const auto seen = panel.tablet.seen();
    ASSERT_EQ(seen.size(), 3u);
    const struct {
        const char* setup;
        Bytes data;
        long long after;  // driven milliseconds after the first request
    } expected[] = {
        {"21 09 0302 0001 0002", {0x02, 0x02}, 0},
        {"21 09 0302 0001 0002", {0x02, 0x02}, 1000},
        // The three bytes after the two the protocol gives go out as 0.
        {"21 09 0308 0001 0005", {0x02, 0x02, 0x00, 0x00, 0x00}, 2000},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(setupText(seen[i].setup), expected[i].setup);
        EXPECT_EQ(seen[i].data, expected[i].data);
        EXPECT_EQ(seen[i].at - seen[0].at, expected[i].after);
    }
    // Driven time stood in for the two seconds.
    EXPECT_EQ(tp::testkit::TestClock::takePauses(), (std::vector<long>{1000, 1000}));
    std::vector<std::string> sent;
    for (const std::string& m : log.messages())
        if (m == "setPenMode" || m == "setPenMode1" || m == "setPendMode QZ")
            sent.push_back(m);
    EXPECT_EQ(sent, (std::vector<std::string>{"setPenMode", "setPenMode1", "setPendMode QZ"}));
    EXPECT_EQ(log.levelOf("setPendMode QZ"), "Info");
    EXPECT_EQ(log.count("m_reportSize = a"), 1u);
    EXPECT_EQ(panel.handler->reportSize(), 10u);
    for (int port = 0; port < 4; ++port)
        EXPECT_TRUE(panel.handler->deviceReady(port)) << port;
    EXPECT_TRUE(panel.handler->thinPassthruMode());

    // Bound again: nothing is sent, nothing waited for.
    DeviceInfoPtr raw = panel.attached->raw();
    EXPECT_TRUE(panel.handler->InitTouchHandler(raw));
    EXPECT_EQ(panel.tablet.seen().size(), 3u);
    EXPECT_TRUE(tp::testkit::TestClock::takePauses().empty());
}

// The PC's class SET_REPORT requests, which would take the tablet out of pen mode, are
// acknowledged by the handler once it has put the tablet in pen mode, and never reach the
// tablet; before that, and for every other request, the host carries on.
TEST_P(WacomTablet, KeepsThePcsSetReportFromTheTabletOnceInPenMode)
{
    const struct {
        LECB request;
        bool intercepted;  // once in pen mode
    } cases[] = {
        {tp::testkit::requestBlock(0x21, 0x09, 0x0302, 1, 2), true},
        {tp::testkit::requestBlock(0x21, 0x09, 0x0200, 0, 1), true},      // an output report
        {tp::testkit::requestBlock(0x22, 0x09, 0x0302, 1, 2), true},      // to an endpoint
        {tp::testkit::requestBlock(0xA1, 0x09, 0x0302, 1, 2), true},      // direction not looked at
        {tp::testkit::requestBlock(0x21, 0x09, 0x0302, 1, 65535), true},  // any length
        {tp::testkit::requestBlock(0xA1, 0x01, 0x0302, 1, 2), false},     // GET_REPORT
        {tp::testkit::requestBlock(0x21, 0x0A, 0x0000, 0, 0), false},     // SET_IDLE
        {tp::testkit::requestBlock(0x41, 0x09, 0x0302, 1, 2), false},     // vendor
        {tp::testkit::requestBlock(0x01, 0x09, 0x0302, 1, 2), false},     // standard
    };
    for (bool refusing : {false, true}) {
        // A tablet that refuses the pen modes is not noticed: interception starts all the same.
        SCOPED_TRACE(refusing ? "the tablet refuses the pen modes" : "the tablet takes them");
        Panel panel(GetParam(), refusing);
        ASSERT_TRUE(panel.handler);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << int(c.request.bmRequestType) << " "
                                              << int(c.request.bRequest));
            tp::testkit::LogCapture log;
            LECB request = c.request;
            unsigned char buffer[LECB_DATA_SIZE];
            const int result = panel.handler->passthru_handler(&request, panel.fds, buffer);
            EXPECT_EQ(result, c.intercepted ? 1 : 0);
            LECB answer;
            const bool answered = panel.pc.waitAnswer(answer, c.intercepted ? 2000 : 0);
            EXPECT_EQ(answered, c.intercepted);
            if (answered) {
                EXPECT_EQ(answer.requestStatus, LECB_STATUS_ACK);
                EXPECT_EQ(answer.replyLength, 0u);
            }
            EXPECT_EQ(log.count("passthru_handler"), 1u);
            char line[80];
            snprintf(line, sizeof line, " +++++++++++++++ Intercepted pen mode setting value = %x",
                     c.request.wValue);
            EXPECT_EQ(log.count(line), c.intercepted ? 1u : 0u);
        }
        EXPECT_EQ(panel.tablet.seen().size(), 3u) << "a request reached the tablet";
    }

    // Through the host: the SET_REPORT is the handler's, the GET_REPORT the tablet's.
    Panel panel(GetParam());
    ASSERT_TRUE(panel.handler);
    host::usb::PassThroughPort port(0, panel.pc.hostAnswerFd(), panel.pc.hostDataFd());
    port.present(panel.attached.get());
    LECB set = tp::testkit::requestBlock(0x21, 0x09, 0x0302, 1, 2);
    set.data[0] = 0x02;
    EXPECT_EQ(port.serve(set), host::usb::Answerer::Handler);
    LECB get = tp::testkit::requestBlock(0xA1, 0x01, 0x0302, 1, 2);
    EXPECT_EQ(port.serve(get), host::usb::Answerer::Device);
    EXPECT_EQ(get.requestStatus, LECB_STATUS_ACK);
    EXPECT_EQ(Bytes(get.data, get.data + get.replyLength), (Bytes{0x02, 0x02}))
        << "the tablet is still in the handler's pen mode";
}

TEST_P(WacomTablet, LeavesTheSetReportToTheTabletBeforeBinding)
{
    tp::testkit::UsbPluginHarness h(GetParam());
    host::UsbHandlerPtr owned = h.create();
    ZorlanTouchHandler* handler = tp::testkit::UsbPluginHarness::touchHandler(owned);
    ASSERT_TRUE(handler);
    tp::sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    LECB request = tp::testkit::requestBlock(0x21, 0x09, 0x0302, 1, 2);
    unsigned char buffer[LECB_DATA_SIZE];
    EXPECT_EQ(handler->passthru_handler(&request, fds, buffer), 0);
    LECB answer;
    EXPECT_FALSE(pc.waitAnswer(answer, 0));
}

TEST_P(WacomTablet, ReportDescriptorFetchReadiesThatPortOnly)
{
    tp::testkit::UsbPluginHarness h(GetParam());
    host::UsbHandlerPtr owned = h.create();
    ZorlanTouchHandler* handler = tp::testkit::UsbPluginHarness::touchHandler(owned);
    ASSERT_TRUE(handler);  // not bound: no port is ready yet
    tp::sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    tp::testkit::LogCapture log;
    LECB other = tp::testkit::requestBlock(0x80, 6, 0x0100, 0, 18);
    EXPECT_EQ(handler->local_handler(&other, fds, 2), 0);
    LECB report = tp::testkit::requestBlock(0x81, 6, 0x2200, 0, 0x40);
    EXPECT_EQ(handler->local_handler(&report, fds, 2), 0);
    for (int port = 0; port < 4; ++port)
        EXPECT_EQ(handler->deviceReady(port), port == 2) << port;
    EXPECT_EQ(log.count("local_handler QZ"), 2u);
    EXPECT_EQ(log.count("hello world QZ"), 1u);
    EXPECT_EQ(log.levelOf("hello world QZ"), "Info");
    LECB answer;
    EXPECT_FALSE(pc.waitAnswer(answer, 0)) << "the host answers both";
}

TEST_P(WacomTablet, ForwardsEveryReportOnlyWithoutThinPassThrough)
{
    const std::vector<Bytes> reports = {
        {0x02, 0xE0, 0x12, 0x34, 0x56, 0x78, 0x05, 0x05, 0x00, 0x03},
        {},  // an empty read: read past
        {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x02, 0xE0, 0x12, 0x34},
    };
    for (bool thin : {true, false}) {
        SCOPED_TRACE(thin ? "thin pass-through" : "forwarding");
        Panel panel(GetParam());
        ASSERT_TRUE(panel.handler);
        panel.handler->setThinPassthru(thin);
        tp::testkit::EventRecorder events;
        tp::testkit::LogCapture log;
        tp::testkit::UsbReader reader(*panel.handler, panel.device);
        for (const Bytes& r : reports)
            panel.device.sendReport(r);
        reader.finish();
        EXPECT_EQ(reader.results(), std::vector<int>{0}) << "only the unplug ended reading";
        EXPECT_EQ(events.count(), thin ? 0u : 3u);
        EXPECT_EQ(log.count("!m_thinPassthru"), thin ? 0u : 3u);
        // Only the whole pen report is decoded: not the other id, nor the short one.
        EXPECT_EQ(panel.touches.count(), 1u);
    }
}

}  // namespace wacom_tests

#define TP_WACOM_TABLET_TESTS(Plugin)                                                      \
    using ::wacom_tests::WacomTablet;                                                      \
    static ::testing::Environment* const tpWacomDrivenTime =                               \
        ::testing::AddGlobalTestEnvironment(new ::wacom_tests::DrivenPenModeWaits);        \
    INSTANTIATE_TEST_SUITE_P(Plugin, WacomTablet, ::testing::Values(std::string(#Plugin)), \
                             [](const ::testing::TestParamInfo<std::string>&) { return #Plugin; })
