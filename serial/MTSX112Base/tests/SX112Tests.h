/*
 * Every test loads the plug-in by name through SerialPluginHarness, with a ScriptedController or
 * the raw line on the controller side and LogCapture reading the log. The tests check the
 * MTSX112Base dialogue: the command order, replies joined across reads, a short reply warned about
 * but accepted, a silent controller failing after the first command, and report decoding including
 * null packets. TP_SX112_TESTS also adds the serial conformance suite for the plug-in.
 */
#pragma once
// Behaviour of the SX112 plug-ins through a pty and the real plug-in file; each of the three
// test programs instantiates it with its class and touch-mode command:
//
//   TP_SX112_TESTS(MicroTouchSX112POHandler, "PO", "Pen only");
//
// Commands, replies and log lines are written out by hand here.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "contract/ZorlanTouchHandler.h"
#include "serial/SerialLine/testing/ScriptedController.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/SerialConformance.h"
#include "sim/testkit/SerialPluginHarness.h"

namespace sx112_tests {

using serial_test::Rule;
using serial_test::ScriptedController;
using tp::sim::Bytes;

// One row per plug-in, the gtest parameter of SX112Test.
struct Variant {
    const char* plugin;
    const char* mode;         // touch-mode command letters
    const char* description;  // as logged
};

// Lets gtest name a failing parameter by its plug-in.
inline std::ostream& operator<<(std::ostream& os, const Variant& v) { return os << v.plugin; }

// The framed one-character reply that the five commands other than 'OI' get.
const std::string kAck =
    "\x01"
    "0\r";

inline std::string frame(const std::string& letters) { return "\x01" + letters + "\r"; }

// The fixed numbers the dialogue's log lines carry after the module name.
constexpr int kInitialising = 107;
// Must equal the Message numbers in MTSX112Base.cpp; only the ones checked here are repeated.
constexpr int kSent = 174;
constexpr int kReceived = 191;
constexpr int kReplyTimedOut = 313;
constexpr int kUnexpectedLength = 338;

// One line of the dialogue's log: "\tMicroTouchSX112Base[<number>]:  <text>".
inline std::string logLine(int number, const std::string& text)
{
    // Example: logLine(174, "Sent:  'R' (Reset).") is the line InitTouchHandler logs after sending
    // R.
    return "\tMicroTouchSX112Base[" + std::to_string(number) + "]:  " + text;
}

// A controller that answers every command; `identity` is the reply to "OI" in pieces.
inline std::vector<Rule> answering(const Variant& v, std::vector<std::string> identity)
{
    // Rules in dialogue order, each pairing an expected command frame with the pieces sent back;
    // giving the identity as several pieces tests replies split across reads.
    return {Rule{frame("R"), {kAck}},  Rule{frame("DX"), {kAck}}, Rule{frame("OI"), identity},
            Rule{frame("FT"), {kAck}}, Rule{frame("MS"), {kAck}}, Rule{frame(v.mode), {kAck}}};
}

// MTSX112Base ignores the device argument, so an empty pointer is enough.
inline bool init(ZorlanTouchHandler& h)
{
    boost::shared_ptr<ZorlanRawUSBDevice> none;
    return h.InitTouchHandler(none);
}

class SX112Test : public ::testing::TestWithParam<Variant> {};

TEST_P(SX112Test, EachCommandWaitsForTheReplyToThePreviousOne)
{
    const Variant v = GetParam();
    const struct {
        const char* name;
        std::vector<std::string> identity;
    } cases[] = {
        {"whole replies", {"\x01Q10123\r"}},
        {"identity split across reads", {"\x01Q1", "0123\r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tp::testkit::LogCapture log;
        tp::testkit::SerialPluginHarness h(v.plugin);
        ScriptedController controller(h.line(), answering(v, c.identity));
        auto handler = h.create();
        ASSERT_TRUE(handler);
        EXPECT_EQ(controller.received(), "") << "the constructor sends nothing";
        EXPECT_TRUE(log.contains("\tMicroTouchSX112Base built on "));
        EXPECT_TRUE(init(*handler));
        // The six frames, in dialogue order and with nothing between them.
        EXPECT_EQ(controller.received(), frame("R") + frame("DX") + frame("OI") + frame("FT") +
                                             frame("MS") + frame(v.mode));
        EXPECT_EQ(log.levelOf(logLine(kInitialising, "Initializing the SX112 controller...")),
                  "Diag");
        EXPECT_EQ(log.levelOf(logLine(kSent, "Sent:  'OI' (Output Identity).")), "Diag");
        EXPECT_EQ(log.levelOf(logLine(
                      kSent, std::string("Sent:  '") + v.mode + "' (" + v.description + ").")),
                  "Diag");
        // The logged reply keeps SOH and loses CR, which InitTouchHandler replaces with a NUL.
        EXPECT_EQ(log.count(logLine(kReceived, "Received:  '\x01Q10123'")), 1u);
        EXPECT_EQ(log.count(logLine(kReceived,
                                    "Received:  '\x01"
                                    "0'")),
                  5u);  // every command but the identity
        // Replies of the expected size raise no length warning.
        EXPECT_FALSE(log.contains("Expected response length"));
    }
}

TEST_P(SX112Test, ShortReplyIsWarnedAndTheDialogueGoesOn)
{
    const Variant v = GetParam();
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h(v.plugin);
    auto rules = answering(v, {"\x01Q10123\r"});
    // rules[1] is DX: two bytes against the three framed, so readCommandResponse warns with 3 and
    // 2.
    rules[1].reply = {"\x01\r"};  // DX answered without its character
    ScriptedController controller(h.line(), rules);
    auto handler = h.create();
    ASSERT_TRUE(handler);
    EXPECT_TRUE(init(*handler));
    EXPECT_EQ(log.levelOf(
                  logLine(kUnexpectedLength, "Expected response length to be 3.  Got 2 instead.")),
              "WARN");
    // All six commands still being answered shows that the dialogue went on past the short reply.
    EXPECT_TRUE(controller.waitAnswered(6u, std::chrono::seconds(5)))
        << "answered " << controller.answered();
}

TEST_P(SX112Test, SilentControllerTimesOutAfterTheFirstCommand)
{
    const Variant v = GetParam();
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h(v.plugin);
    ScriptedController controller(h.line(), {});
    auto handler = h.create();
    ASSERT_TRUE(handler);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(init(*handler));  // the one real two-second wait
    const auto waited = std::chrono::steady_clock::now() - t0;
    // Bounds around the 2000 ms kWaitMs of MTSX112Base.cpp.
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(5000));
    // Nothing follows the unanswered Reset.
    EXPECT_EQ(controller.received(), frame("R"));
    EXPECT_TRUE(log.contains(logLine(kSent, "Sent:  'R' (Reset).")));
    // readCommandResponse logs a silent reply at level 3, which the capture reports as ERROR.
    EXPECT_EQ(
        log.levelOf(logLine(kReplyTimedOut, "Timed out waiting for response to command 'Reset'.")),
        "ERROR");
}

TEST_P(SX112Test, ReportsAreFramedAndDecoded)
{
    const Variant v = GetParam();
    tp::testkit::SerialPluginHarness h(v.plugin);
    auto handler = h.create();
    ASSERT_TRUE(handler);
    // The decoders answer a null packet with false or (0, 0) rather than reading it.
    EXPECT_FALSE(handler->isTouchDown(nullptr));
    EXPECT_EQ(handler->extractPosition(nullptr), GfPoint(0, 0));
    EXPECT_FALSE(handler->inSync(nullptr));
    tp::testkit::ReaderThread reader(*handler);
    // 0x05 and 0x50 lack bit 7 and give no report; then come a touch at (0x125, 0x346) and a lift
    // at (4095, 4095), since 0xFF * 16 + 0xF = 4095.
    h.line().send(Bytes{0x05, 0x50, 0xC0, 0x50, 0x12, 0x60, 0x34, 0x80, 0xF0, 0xFF, 0xF0, 0xFF});
    ASSERT_TRUE(h.finish(reader));
    const auto reports = h.sink().reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].down);
    EXPECT_EQ(reports[0].raw, GfPoint(0x125, 0x346));
    EXPECT_FALSE(reports[1].down);
    EXPECT_EQ(reports[1].raw, GfPoint(4095, 4095));
}

}  // namespace sx112_tests

// The conformance suite and the family's behaviour for one plug-in: its class, the letters
// of its touch-mode command and the command's text in the log.
#define TP_SX112_TESTS(Plugin, mode, description)                                     \
    using tp::testkit::SerialConformance;                                             \
    TP_SERIAL_CONFORMANCE(Plugin, tp::testkit::Op::inSync);                           \
    namespace sx112_tests {                                                           \
    INSTANTIATE_TEST_SUITE_P(Plugin, SX112Test,                                       \
                             ::testing::Values(Variant{#Plugin, mode, description})); \
    }                                                                                 \
    static_assert(true)
