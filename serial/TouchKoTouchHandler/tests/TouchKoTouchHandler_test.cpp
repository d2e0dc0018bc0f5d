/*
 * Tests the TouchKo protocol helpers directly, then creates the handler through the plugin harness
 * against a scripted controller on driven time. The hunt cases check how many identification
 * commands went out, each speed applied to the line, the pauses taken and a log line; the last
 * test sends a byte stream and checks that reports are framed and decoded and that a hung-up line
 * ends reading.
 */
#include <gtest/gtest.h>

#include <string>
#include <termios.h>
#include <vector>

#include "contract/ZorlanTouchHandler.h"
#include "serial/SerialLine/testing/ScriptedController.h"
#include "serial/TouchKoTouchHandler/TouchKoProtocol.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/SerialConformance.h"
#include "sim/testkit/SerialPluginHarness.h"
#include "sim/testkit/TestClock.h"

using tp::testkit::SerialConformance;
TP_SERIAL_CONFORMANCE(TouchKoTouchHandler, tp::testkit::Op::inSync);

namespace {

using serial_test::Rule;
using serial_test::ScriptedController;
using tp::sim::Bytes;
using tp::testkit::LineInterposer;
using tp::testkit::TestClock;

const std::string kIdentify = "\rdi\r";

// Steps one past each match, so overlapping matches are counted too.
size_t occurrences(const std::string& in, const std::string& what)
{
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1))
        ++n;
    return n;
}

// Output speed of each line setting applied to the device, in the order applied.
std::vector<speed_t> speedsSet(const std::string& device)
{
    std::vector<speed_t> speeds;
    for (const auto& s : LineInterposer::settings(device))
        speeds.push_back(s.outputSpeed());
    return speeds;
}

TEST(TouchKoProtocol, ReplyBytesAndComparison)
{
    using touchko::ByteClass;
    for (unsigned char b : {'P', 'p'})
        EXPECT_EQ(touchko::classify(b), ByteClass::Restart);
    for (unsigned char b : {' ', 'A', 'a', 'S', 's'})
        EXPECT_EQ(touchko::classify(b), ByteClass::Accept);
    for (unsigned char b : std::initializer_list<unsigned char>{'x', '\r', 0x00, 0xC0, 'Q'})
        EXPECT_EQ(touchko::classify(b), ByteClass::Reject);
    const auto u = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
    EXPECT_EQ(touchko::compareReply(u("PASS    "), 8, 8), 8);
    EXPECT_EQ(touchko::compareReply(u("pAsS    "), 8, 8), 8);
    // A letter accepted byte by byte ('a') still fails where a blank is due.
    EXPECT_EQ(touchko::compareReply(u("pass  a "), 8, 8), touchko::kMismatch);
    EXPECT_EQ(touchko::compareReply(u("pa"), 2, 2), 2);  // a cut reply counts what came
    EXPECT_EQ(touchko::nextSpeed(B38400), (speed_t)B115200);
    EXPECT_EQ(touchko::nextSpeed(B115200), (speed_t)B9600);
    // 9600 maps to itself, so the last speed tried is kept.
    EXPECT_EQ(touchko::nextSpeed(B9600), (speed_t)B9600);
}

struct HuntCase {
    const char* name;
    speed_t controllerSpeed;         // the only speed the controller answers at
    std::vector<std::string> reply;  // pieces
    size_t identifies;               // identification commands sent
    std::vector<speed_t> speeds;     // line settings applied, the framework's open included
    std::vector<long> pauses;        // after each speed change and each command, in ms
    const char* logged;              // a line the hunt must log
};

// The hunt runs on driven time: the pauses are recorded and the reply waits that nothing
// answers end at once.
TEST(TouchKoTouchHandler, SpeedHunt)
{
    tp::testkit::DrivenTime driven;
    // Cases that never match try all three speeds: the framework's open plus two settings at 38400
    // (raw mode and reopen), then two per later speed; each speed costs 10, 100 and 100 ms of
    // pauses and two identification commands.
    const std::vector<speed_t> all = {B38400, B38400, B38400, B115200, B115200, B9600, B9600};
    const std::vector<long> allPauses = {10, 100, 100, 10, 100, 100, 10, 100, 100};
    // "wrong letter" logs the stored 's' (0x73) before 'x' is rejected; "reply stops half-way"
    // ends with a length of 2; "silent" adds no rule, so the controller never answers.
    const HuntCase cases[] = {
        {"answers at 38400",
         B38400,
         {"PASS    "},
         1,
         {B38400, B38400, B38400},
         {10, 100},
         "Read compare return value = 0x8"},
        {"answers at 115200",
         B115200,
         {"PASS    "},
         3,
         {B38400, B38400, B38400, B115200, B115200},
         {10, 100, 100, 10, 100},
         "TouchKoTouchHandler: Panel switching to baud rate 115200"},
        {"p restarts the reply",
         B38400,
         {"ppass    "},
         1,
         {B38400, B38400, B38400},
         {10, 100},
         "Read compare return value = 0x8"},
        {"reply split across reads",
         B38400,
         {"PA", "SS    "},
         1,
         {B38400, B38400, B38400},
         {10, 100},
         "Read compare return value = 0x8"},
        {"wrong letter", B38400, {"pasx"}, 6, all, allPauses, "Init read data = 0x73 "},
        {"reply stops half-way", B38400, {"pa"}, 6, all, allPauses, "End of Data - length = 0x2"},
        {"silent", B0, {}, 6, all, allPauses, "TouchKoTouchHandler: read panel time out error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops pauses left over from an earlier case so only this handler's pauses are compared.
        TestClock::takePauses();
        tp::testkit::LogCapture log;
        tp::testkit::SerialPluginHarness h("TouchKoTouchHandler");
        std::vector<Rule> rules;
        if (!c.reply.empty())
            rules.push_back(Rule{kIdentify, c.reply, c.controllerSpeed});
        ScriptedController controller(h.line(), rules);
        auto handler = h.create();
        ASSERT_TRUE(handler);
        EXPECT_TRUE(log.contains("TouchKoTouchHandler: Dynamic Load Version is v1.0"));
        EXPECT_EQ(occurrences(controller.received(), kIdentify), c.identifies);
        EXPECT_EQ(speedsSet(h.device()), c.speeds);
        EXPECT_EQ(TestClock::takePauses(), c.pauses);
        EXPECT_TRUE(log.contains(c.logged));
        // The port stays open whether or not the hunt matched.
        EXPECT_GE(handler->descriptor(), 0);
    }
}

TEST(TouchKoTouchHandler, ReportsAreFramedAndDecoded)
{
    tp::testkit::DrivenTime driven;
    tp::testkit::SerialPluginHarness h("TouchKoTouchHandler");
    ScriptedController controller(h.line(), {Rule{kIdentify, {"PASS    "}}});
    auto handler = h.create();
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler->controllerIsPresent(0));
    EXPECT_FALSE(handler->isTouchDown(nullptr));
    tp::testkit::ReaderThread reader(*handler);
    // 0x20 and 0x41 have no packet start and are skipped; then two five-byte reports follow, one
    // starting 0xC0 (down) and one 0x80 (up).
    h.line().send(Bytes{0x20, 0x41, 0xC0, 0x10, 0x01, 0x20, 0x02, 0x80, 0x10, 0x01, 0x20, 0x02});
    ASSERT_TRUE(h.finish(reader));
    const auto reports = h.sink().reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].down);
    // Coordinates are low byte first: 0x10, 0x01 gives 0x0110 = 272 and 0x20, 0x02 gives 0x0220 =
    // 544.
    EXPECT_EQ(reports[0].raw, GfPoint(272, 544));
    EXPECT_FALSE(reports[1].down);
    EXPECT_EQ(reader.results().back(), 0) << "a hung-up line ends reading";
}

}  // namespace
