#pragma once
// Behaviour of the MicroTouch ASCII plug-ins through a pty and the real plug-in file, shared
// by the four plug-ins' test programs; each instantiates it with its own variant:
//
//   TP_MICROTOUCH_ASCII_TESTS(MicroTouchMT3000Handler, kFullSetup, kTo8N1OnCarrier, kXSecond);
//
// The controller's side is written out by hand here (commands as bytes, replies as strings),
// not produced by the code under test. The bytes each member writes during its set-up are
// checked across the family in MicroTouchCommon_test.

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <string>
#include <vector>

#include "contract/ZorlanTouchHandler.h"
#include "serial/SerialLine/testing/ScriptedController.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/SerialConformance.h"
#include "sim/testkit/SerialPluginHarness.h"
#include "sim/testkit/TestClock.h"

namespace microtouch_tests {

using serial_test::Rule;
using serial_test::ScriptedController;
using tp::sim::Bytes;
using tp::testkit::LineInterposer;

enum SetupKind { kFullSetup, kResetOnly };
enum EightN1Rule { kAlwaysTo8N1, kTo8N1OnCarrier, kNo8N1Switch };
enum XField { kXFirst, kXSecond };

struct Variant {
    const char* plugin;
    SetupKind setup;
    EightN1Rule eightN1;
    XField x;
};

inline std::ostream& operator<<(std::ostream& os, const Variant& v) { return os << v.plugin; }

const std::string kIdentity = "\x01Q10123\r";

inline std::string msg(const Variant& v, const std::string& text)
{
    return std::string(v.plugin) + ": " + text;
}

class MicroTouchAsciiTest : public ::testing::TestWithParam<Variant> {};

// What the port was set to, in order: the framework's open at 7N2, then the reopen at 8N1.
inline std::vector<tcflag_t> charSizes(const std::string& device)
{
    std::vector<tcflag_t> sizes;
    for (const auto& s : LineInterposer::settings(device))
        sizes.push_back(s.tio.c_cflag & CSIZE);
    return sizes;
}

TEST_P(MicroTouchAsciiTest, SetupIsLoggedAndThePortSwitchedThenIdentityIsLogged)
{
    const Variant v = GetParam();
    for (int carrier : {0, TIOCM_CAR}) {
        SCOPED_TRACE(carrier ? "carrier detect" : "no carrier");
        tp::testkit::LogCapture log;
        tp::testkit::SerialPluginHarness h(v.plugin, carrier);
        ScriptedController controller(h.line(), {Rule{"\x01OI\r", {kIdentity}}});
        auto handler = h.create();
        ASSERT_TRUE(handler);
        if (v.setup == kResetOnly) {
            EXPECT_EQ(log.levelOf(msg(v, "reset")), "Diag");
            EXPECT_FALSE(log.contains("detected"));
            EXPECT_TRUE(LineInterposer::modemCalls(h.device()).empty());
            EXPECT_EQ(charSizes(h.device()), std::vector<tcflag_t>{CS8});
            continue;
        }
        const bool reopened = v.eightN1 == kAlwaysTo8N1 || carrier != 0;
        for (const char* step : {"reset", "autobaud disabled", "forcing 8N1 mode", "format tablet",
                                 "mode stream", "parameter lock"})
            EXPECT_EQ(log.levelOf(msg(v, step)), "Diag") << step;
        EXPECT_EQ(log.levelOf(msg(v, "panel firmware v01.23")), "Info");
        EXPECT_EQ(log.levelOf(msg(v, "detected SMT3 or SMT3R")), "Info");

        bool calls = false;
        for (const auto& c : LineInterposer::modemCalls(h.device()))
            calls = calls || c.request == TIOCMGET;
        EXPECT_TRUE(calls) << "modem lines not read";
        const auto flushes = LineInterposer::flushes(h.device());
        // The acknowledgements are dropped last; the commands still queued for sending are not.
        ASSERT_FALSE(flushes.empty());
        EXPECT_EQ(flushes.back(), TCIFLUSH);
        for (int queue : flushes)
            EXPECT_NE(queue, TCOFLUSH);
        EXPECT_FALSE(log.contains("output flushed"));

        const std::vector<tcflag_t> expected =
            reopened ? std::vector<tcflag_t>{CS7, CS8} : std::vector<tcflag_t>{CS7};
        EXPECT_EQ(charSizes(h.device()), expected);
        EXPECT_EQ(log.contains(msg(v, "changed to 8N1")), reopened);
        EXPECT_EQ(log.levelOf(msg(v, "failed to force 8N1")), reopened ? "" : "ERROR");
        EXPECT_EQ(handler->descriptor() >= 0, true);
    }
}

// A controller that never raises CTS keeps the commands in the port's transmit queue. The
// set-up waits a second for them to leave, then flushes them and goes on (and drops the
// acknowledgements as ever), where waiting for the queue to drain would never return.
TEST_P(MicroTouchAsciiTest, SetupGivesUpOnCommandsTheControllerNeverTakes)
{
    const Variant v = GetParam();
    if (v.setup == kResetOnly)
        GTEST_SKIP() << "the pen handler only writes its reset";
    tp::testkit::DrivenTime driven;
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h(v.plugin, TIOCM_CAR);
    tp::testkit::QuietLine quiet(h.device());  // nothing answers: the identity wait ends too
    LineInterposer::setOutputHeld(h.device(), true);
    tp::testkit::TestClock::takePauses();
    auto handler = h.create();
    ASSERT_TRUE(handler);
    long paused = 0;
    for (long ms : tp::testkit::TestClock::takePauses())
        paused += ms;
    EXPECT_EQ(paused, 1000);
    EXPECT_EQ(log.levelOf(msg(v, "commands not sent within 1000 ms (CTS low?), output flushed")),
              "WARN");
    const auto flushes = LineInterposer::flushes(h.device());
    ASSERT_GE(flushes.size(), 2u);
    EXPECT_EQ(flushes[flushes.size() - 2], TCOFLUSH);
    EXPECT_EQ(flushes.back(), TCIFLUSH);
}

struct IdentityCase {
    const char* name;
    std::vector<std::string> reply;  // pieces; none: silent controller
    const char* firmware;            // expected firmware text, null: no firmware line
    const char* model;               // expected model text, null: no model line
};

TEST_P(MicroTouchAsciiTest, IdentityReplies)
{
    const Variant v = GetParam();
    if (v.setup == kResetOnly)
        GTEST_SKIP() << "the pen handler asks for no identity";
    const IdentityCase cases[] = {
        {"whole", {kIdentity}, "panel firmware v01.23", "detected SMT3 or SMT3R"},
        {"split across reads",
         {"\x01P5", "0456\r"},
         "panel firmware v04.56",
         "detected TouchPen4 or TouchPen4+"},
        {"other model",
         {"\x01"
          "A39876\r"},
         "panel firmware v98.76",
         "detected SMT2, SMT3V or SMT3RV"},
        {"unknown model",
         {"\x01"
          "A10123\r"},
         "panel firmware v01.23",
         "detected Unknown"},
        {"cut short", {"\x01Q1\r"}, nullptr, "detected SMT3 or SMT3R"},
        {"silent", {}, nullptr, nullptr},  // the one real wait of a second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tp::testkit::LogCapture log;
        tp::testkit::SerialPluginHarness h(v.plugin, TIOCM_CAR);
        std::vector<Rule> rules;
        if (!c.reply.empty())
            rules.push_back(Rule{"\x01OI\r", c.reply});
        ScriptedController controller(h.line(), rules);
        auto handler = h.create();
        ASSERT_TRUE(handler);
        EXPECT_EQ(log.count("panel firmware"), c.firmware ? 1u : 0u);
        if (c.firmware) {
            EXPECT_TRUE(log.contains(msg(v, c.firmware)));
        }
        EXPECT_EQ(log.count("detected"), c.model ? 1u : 0u);
        if (c.model) {
            EXPECT_EQ(log.levelOf(msg(v, c.model)), "Info");
        }
    }
}

TEST_P(MicroTouchAsciiTest, ReportsAreFramedAndDecoded)
{
    const Variant v = GetParam();
    tp::testkit::SerialPluginHarness h(v.plugin, TIOCM_CAR);
    ScriptedController controller(h.line(), {Rule{"\x01OI\r", {kIdentity}}});
    auto handler = h.create();
    ASSERT_TRUE(handler);
    tp::testkit::ReaderThread reader(*handler);
    // Junk without bit 7 before the first packet start, then a touch, a move and a release.
    h.line().send(Bytes{0x10, 0x7F, 0x00, 0xC0, 0x10, 0x01, 0x20, 0x02, 0xC0, 0x7F, 0x01, 0x00,
                        0x00, 0x80, 0x10, 0x01, 0x20, 0x02});
    ASSERT_TRUE(h.finish(reader));
    const auto reports = h.sink().reports();
    ASSERT_EQ(reports.size(), 3u);
    const GfPoint a = v.x == kXSecond ? GfPoint(544, 272) : GfPoint(272, 544);
    const GfPoint b = v.x == kXSecond ? GfPoint(0, 0x017F) : GfPoint(0x017F, 0);
    EXPECT_TRUE(reports[0].down);
    EXPECT_EQ(reports[0].raw, a);
    EXPECT_TRUE(reports[1].down);
    EXPECT_EQ(reports[1].raw, b);
    EXPECT_FALSE(reports[2].down);
    EXPECT_EQ(reports[2].raw, a);
}

TEST_P(MicroTouchAsciiTest, NullPacketIsNoTouch)
{
    tp::testkit::SerialPluginHarness h(GetParam().plugin, TIOCM_CAR);
    ScriptedController controller(h.line(), {Rule{"\x01OI\r", {kIdentity}}});
    auto handler = h.create();
    ASSERT_TRUE(handler);
    EXPECT_FALSE(handler->isTouchDown(nullptr));
    EXPECT_FALSE(handler->inSync(nullptr));
}

}  // namespace microtouch_tests

// The conformance suite and the family's behaviour for one plug-in, described by the values
// above.
#define TP_MICROTOUCH_ASCII_TESTS(Plugin, setup, eightN1, x)                          \
    using tp::testkit::SerialConformance;                                             \
    TP_SERIAL_CONFORMANCE(Plugin, tp::testkit::Op::inSync);                           \
    namespace microtouch_tests {                                                      \
    INSTANTIATE_TEST_SUITE_P(Plugin, MicroTouchAsciiTest,                             \
                             ::testing::Values(Variant{#Plugin, setup, eightN1, x})); \
    }                                                                                 \
    static_assert(true)
