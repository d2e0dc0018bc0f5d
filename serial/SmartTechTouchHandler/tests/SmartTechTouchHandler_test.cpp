// The SMART plug-in through a pty, the line interposer and the real plug-in file. Frames are
// written out by hand; sc6 frames carry the sum of bytes 1..4 in bytes 0 (low) and 5 (high).
//
// The handler's pauses run on driven time: each returns at once and is recorded, so the
// two-second RTS pulse train costs nothing and can be checked exactly.

#include "contract/ZorlanTouchHandler.h"
#include "serial/PassThroughCommon/testing/Touches.h"
#include "serial/PassThroughCommon/testing/TouchhostRun.h"
#include "serial/SmartTechTouchHandler/SmartTechProtocol.h"
#include "sim/testkit/LineInterposer.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/SerialConformance.h"
#include "sim/testkit/SerialPluginHarness.h"
#include "sim/testkit/TestClock.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

using tp::testkit::SerialConformance;
TP_SERIAL_CONFORMANCE(SmartTechTouchHandler, tp::testkit::Op::inPassPCSync);

namespace {

using tp::sim::Bytes;
using tp::testkit::LineInterposer;
using tp::testkit::LogCapture;
using tp::testkit::ReaderThread;
using tp::testkit::SerialPluginHarness;
using tp::testkit::TestClock;
using namespace std::chrono_literals;

// Every test of this program, the conformance suite's too, runs on driven time.
struct DrivenTimeEverywhere : ::testing::Environment {
    // Driven time is switched on before any test, the conformance tests registered above included.
    void SetUp() override { TestClock::setDriven(true); }
    void TearDown() override { TestClock::setDriven(false); }
};
// Registration at namespace scope makes the environment exist before the tests run; gtest owns the
// object afterwards.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DrivenTimeEverywhere);

constexpr const char* kPlugin = "SmartTechTouchHandler";

// The two mode commands and the status reply are also valid sc6 frames; for the sc6 command, 0x18
// + 0x04 = 0x1C in byte 0.
const Bytes kSc6Command = {0x1C, 0x18, 0x00, 0x00, 0x04, 0x00};
const Bytes kSc4Command = {0x55, 0xAA, 0x20, 0x00, 0x00, 0x03};
const Bytes kStatusReply = {0x14, 0x14, 0x00, 0x00, 0x00, 0x00};
const Bytes kSc6Answer = {0x18, 0x18, 0x00, 0x00, 0x00, 0x00};  // a valid frame, not a report
// Sum 0x11 + 0x10 + 0x20 = 0x41 in byte 0; byte 4 is zero, so x = 0x10 = 16 and y = 0x20 = 32.
const Bytes kTouch = {0x41, 0x11, 0x10, 0x20, 0x00, 0x00};      // x 16, y 32
// Byte 4 0x21 adds 1 × 256 to x and 2 × 256 to y: x = 256 + 16 = 272, y = 512 + 32 = 544; the sum
// 0x62 fits in byte 0.
const Bytes kTouchHigh = {0x62, 0x11, 0x10, 0x20, 0x21, 0x00};  // x 272, y 544
// The checksum is one below the right 0x41.
const Bytes kBadTouch = {0x40, 0x11, 0x10, 0x20, 0x00, 0x00};
// Byte 2 bit 7 is clear, so the status says not touching; the sum is the type byte alone.
const Bytes kStatusIdle = {0xA4, 0xA4, 0x00, 0x00, 0x00, 0x00};
// Byte 2 0x80 sets the touching bit; the sum 0xA4 + 0x80 = 0x124 is split into 0x24 low and 0x01
// high.
const Bytes kStatusTouched = {0x24, 0xA4, 0x80, 0x00, 0x00, 0x01};
// Six plus eleven bytes in which no six line up as a frame of either protocol.
const Bytes kNeverLinesUp(17, 0xFF);
// An sc4 stream, cut to the bytes one failed sc6 hunt takes: no sc6 frame in it.
const Bytes kSc4Stream = {0x55, 0xAA, 0x20, 0x00, 0x00, 0x03, 0x55, 0xAA, 0x20,
                          0x00, 0x00, 0x03, 0x55, 0xAA, 0x20, 0x00, 0x00};

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct ModemSummary {
    int dtrDrops = 0;
    std::vector<unsigned long> rts;  // TIOCMBIC / TIOCMBIS on RTS, in order
};

// Only DTR clears and RTS clears or sets are kept from the calls the interposer recorded for the
// device.
ModemSummary modem(const std::string& device)
{
    ModemSummary s;
    for (const auto& c : LineInterposer::modemCalls(device)) {
        if (c.request == TIOCMBIC && c.bits == TIOCM_DTR)
            ++s.dtrDrops;
        if ((c.request == TIOCMBIC || c.request == TIOCMBIS) && c.bits == TIOCM_RTS)
            s.rts.push_back(c.request);
    }
    return s;
}

// The order rtsreset makes: drop then raise, five times over.
std::vector<unsigned long> pulseTrain()
{
    std::vector<unsigned long> t;
    for (int i = 0; i < 5; ++i) {
        t.push_back(TIOCMBIC);
        t.push_back(TIOCMBIS);
    }
    return t;
}

// Each frame is checked against both protocols; an unknown protocol rejects even a valid touch.
TEST(SmartTechProtocol, FramesOfBothProtocols)
{
    EXPECT_TRUE(smarttech::frameValid(kTouch.data(), smarttech::kSc6));
    EXPECT_TRUE(smarttech::frameValid(kTouchHigh.data(), smarttech::kSc6));
    EXPECT_FALSE(smarttech::frameValid(kBadTouch.data(), smarttech::kSc6));
    EXPECT_TRUE(smarttech::frameValid(kSc6Command.data(), smarttech::kSc6));
    EXPECT_TRUE(smarttech::frameValid(kStatusReply.data(), smarttech::kSc6));
    EXPECT_TRUE(smarttech::frameValid(kSc4Command.data(), smarttech::kSc4));
    EXPECT_FALSE(smarttech::frameValid(kSc4Command.data(), smarttech::kSc6));
    EXPECT_FALSE(smarttech::frameValid(kTouch.data(), smarttech::kSc4));
    EXPECT_FALSE(smarttech::frameValid(kTouch.data(), smarttech::kUnknown));
    EXPECT_EQ(smarttech::position(kTouch.data()), GfPoint(16, 32));
    EXPECT_EQ(smarttech::position(kTouchHigh.data()), GfPoint(272, 544));
}

// A handler on an sc6 controller, past its first mode switch.
struct Synced {
    SerialPluginHarness h{kPlugin};
    host::SerialHandlerPtr handler = h.create();
    std::unique_ptr<ReaderThread> reader;

    Synced()
    {
        // If creation failed, reader stays null and the test's own ASSERT_TRUE(handler) ends it.
        if (!handler)
            return;
        // Pauses recorded before the reader starts are cleared, so a later takePauses sees only
        // the handler's.
        TestClock::takePauses();
        reader = std::make_unique<ReaderThread>(*handler);
        // The reader's first readData drops DTR, pulses RTS and sends the sc6 command; kSc6Answer
        // is a valid sc6 frame, so the hunt takes it and the handler is synced on sc6.
        EXPECT_EQ(h.line().receiveExactly(6, 5000ms), kSc6Command);
        h.line().send(kSc6Answer);
    }
};

TEST(SmartTechTouchHandler, FramesGiveTheirTouchesAndStatusReplies)
{
    // BadChecksumIsShiftedOut needs six shifts to reach kTouchHigh, inside the eleven-shift
    // budget, so it costs no resync.
    const struct Case {
        const char* name;
        Bytes stream;
        std::vector<passthrough_tests::Touch> touches;
        int replies;
    } cases[] = {
        {"TouchReport", kTouch, {{true, {16, 32}}}, 0},
        {"HighBitsOfBothCoordinates", kTouchHigh, {{true, {272, 544}}}, 0},
        {"BadChecksumIsShiftedOut", join({kBadTouch, kTouchHigh}), {{true, {272, 544}}}, 0},
        {"StatusClearAfterATouchReplaysItAsARelease",
         join({kTouchHigh, kTouch, kStatusIdle}),
         {{true, {272, 544}}, {true, {16, 32}}, {false, {16, 32}}},
         1},
        {"StatusTouchedWhileNotTouchingReportsNothing", kStatusTouched, {}, 1},
        {"StatusTouchedKeepsTheTouch",
         join({kTouch, kStatusTouched, kStatusIdle}),
         {{true, {16, 32}}, {false, {16, 32}}},
         2},
        {"OtherFrameTypesAreIgnored", join({kSc6Answer, kSc6Command}), {}, 0},
    };
    // Each case gets its own handler and line, so no touch state carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Synced s;
        ASSERT_TRUE(s.handler);
        s.h.line().send(c.stream);
        // All bytes must be read before the replies are counted.
        ASSERT_TRUE(s.h.line().waitConsumed());
        Bytes replies;
        for (int i = 0; i < c.replies; ++i)
            replies.insert(replies.end(), kStatusReply.begin(), kStatusReply.end());
        // Each status frame is answered with exactly one kStatusReply; no other frame gets a
        // reply.
        EXPECT_EQ(s.h.line().drain(50ms), replies);
        // A single DTR drop means only the first sync ran, with no resync in between.
        EXPECT_EQ(modem(s.h.device()).dtrDrops, 1) << "synchronisation was lost";
        ASSERT_TRUE(s.h.finish(*s.reader));
        passthrough_tests::expectTouches(s.h.sink().reports(), c.touches);
    }
}

TEST(SmartTechTouchHandler, Sc6ControllerIsFoundWithTheRtsPulseTrain)
{
    LogCapture log;
    Synced s;
    ASSERT_TRUE(s.handler);
    s.h.line().send(kTouch);
    ASSERT_TRUE(s.h.sink().waitFor(1, 2000));
    const ModemSummary m = modem(s.h.device());
    EXPECT_EQ(m.dtrDrops, 1);
    EXPECT_EQ(m.rts, pulseTrain());
    // Ten pauses of 200 ms each were recorded, and none of them was slept.
    EXPECT_EQ(TestClock::takePauses(), std::vector<long>(10, 200));
    const auto settings = LineInterposer::settings(s.h.device());
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.back().action, TCSANOW);
    // CBAUD is masked out, so only the 8N1 bits sc6mode sets are compared.
    EXPECT_EQ(settings.back().tio.c_cflag & ~static_cast<tcflag_t>(CBAUD),
              static_cast<tcflag_t>(CS8 | CREAD | CLOCAL));
    EXPECT_EQ(settings.back().inputSpeed(), static_cast<speed_t>(B9600));
    // Messages logged at level 0 show as Diag.
    for (const char* text :
         {"SmartTechTouchHandler: Dynamic Load Version is v1.2",
          "SmartTechTouchHandler: Dropping DTR", "SmartTechTouchHandler: Dropping RTS",
          "SmartTechTouchHandler: Raising RTS", "SmartTechTouchHandler:Write 8n1 command"})
        EXPECT_EQ(log.levelOf(text), "Diag") << text;
    EXPECT_EQ(log.count("SmartTechTouchHandler: Dropping RTS"), 5u);

    // Lost frames: the controller is put in sc6 mode again, never tried with sc4.
    s.h.line().send(kNeverLinesUp);
    // The 17 0xFF bytes use up one hunt; the next readData drops DTR and switches to sc6 again
    // because the protocol is already sc6.
    EXPECT_EQ(s.h.line().receiveExactly(6, 5000ms), kSc6Command);
    // The logged window is the last six bytes of the hunt.
    EXPECT_EQ(
        log.levelOf("SmartTechTouchHandler: Invalid Check Sum 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF "),
        "Diag");
    // The answer is taken by the mode switch, and kTouchHigh becomes the second report.
    s.h.line().send(join({kSc6Answer, kTouchHigh}));
    ASSERT_TRUE(s.h.sink().waitFor(2, 2000));
    EXPECT_EQ(modem(s.h.device()).dtrDrops, 2);
    EXPECT_TRUE(s.h.line().drain(50ms).empty());
    ASSERT_TRUE(s.h.finish(*s.reader));
    EXPECT_EQ(s.h.sink().reports().back().raw, GfPoint(272, 544));
}

TEST(SmartTechTouchHandler, Sc4ControllerIsFoundAfterSc6FailsAndKept)
{
    LogCapture log;
    SerialPluginHarness h(kPlugin);
    auto handler = h.create();
    ASSERT_TRUE(handler);
    ReaderThread reader(*handler);
    EXPECT_EQ(h.line().receiveExactly(6, 5000ms), kSc6Command);
    // All 17 bytes go into the failed sc6 hunt, so none are left for the sc4 hunt that follows.
    h.line().send(kSc4Stream);
    // sc4 is tried with its line settings and command, with no RTS pulses before it.
    EXPECT_EQ(h.line().receiveExactly(6, 5000ms), kSc4Command);
    const auto settings = LineInterposer::settings(h.device());
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.back().tio.c_cflag & ~static_cast<tcflag_t>(CBAUD),
              static_cast<tcflag_t>(CS8 | CSTOPB | CREAD | PARENB | PARODD | CLOCAL));
    EXPECT_EQ(settings.back().action, TCSANOW);
    // Clears the recorded pauses, so the later check covers only the sc4 resync.
    TestClock::takePauses();
    // sc4 frames are accepted but carry nothing this handler reports.
    h.line().send(join({kSc4Command, kSc4Command}));
    ASSERT_TRUE(h.line().waitConsumed());
    // Lost frames: sc4 again, without sc6 and without pulses.
    h.line().send(kNeverLinesUp);
    EXPECT_EQ(h.line().receiveExactly(6, 5000ms), kSc4Command);
    h.line().send(kSc4Command);
    ASSERT_TRUE(h.line().waitConsumed());
    EXPECT_TRUE(TestClock::takePauses().empty());
    // The first sync and the resync drop DTR once each, and the only pulse train is the one from
    // the first sc6 attempt.
    EXPECT_EQ(modem(h.device()).dtrDrops, 2);
    EXPECT_EQ(modem(h.device()).rts, pulseTrain());
    ASSERT_TRUE(h.finish(reader));
    EXPECT_EQ(h.sink().count(), 0u);
    EXPECT_EQ(log.levelOf("SmartTechTouchHandler:Write 8n2 command"), "Diag");
    // That message appears only when both hunts give 0 in the same call.
    EXPECT_FALSE(log.contains("modes = 0"));
}

TEST(SmartTechTouchHandler, ControllerAnsweringNeitherIsTriedAgain)
{
    LogCapture log;
    SerialPluginHarness h(kPlugin);
    auto handler = h.create();
    ASSERT_TRUE(handler);
    ReaderThread reader(*handler);
    EXPECT_EQ(h.line().receiveExactly(6, 5000ms), kSc6Command);
    // The sc6 hunt fails, the sc4 command follows, and the second block makes the sc4 hunt fail
    // too.
    h.line().send(kNeverLinesUp);
    EXPECT_EQ(h.line().receiveExactly(6, 5000ms), kSc4Command);
    h.line().send(kNeverLinesUp);
    // The next readData starts again from the top.
    EXPECT_EQ(h.line().receiveExactly(6, 5000ms), kSc6Command);
    EXPECT_EQ(log.count("SmartTechTouchHandler: sc4 and sc6 modes = 0"), 1u);
    EXPECT_EQ(log.levelOf("SmartTechTouchHandler: sc4 and sc6 modes = 0"), "Diag");
    EXPECT_EQ(modem(h.device()).dtrDrops, 2);
    h.line().send(join({kSc6Answer, kTouch}));
    ASSERT_TRUE(h.finish(reader));
    ASSERT_EQ(h.sink().count(), 1u);
    // The first call found no frame and returned 1; the last one returned 0 when finish ended the
    // line.
    EXPECT_EQ(reader.results().front(), 1);
    EXPECT_EQ(reader.results().back(), 0);
}

TEST(SmartTechTouchHandler, ALineThatEndsEndsReadingWithoutReplayingOldFrames)
{
    LogCapture log;
    Synced s;
    ASSERT_TRUE(s.handler);
    // After the touch, readn gets only three bytes before the line ends, so readData returns 0 and
    // the touch frame still in m_packet is not reported again.
    s.h.line().send(join({kTouch, Bytes(kTouch.begin(), kTouch.begin() + 3)}));
    ASSERT_TRUE(s.h.finish(*s.reader));
    EXPECT_EQ(s.h.sink().count(), 1u) << "an old frame was taken for a new one";
    EXPECT_EQ(s.reader->results(), (std::vector<int>{1, 0}));
    // Level 2 messages show as WARN.
    EXPECT_EQ(log.levelOf("SmartTechTouchHandler error opening serial port: "), "WARN");
}

TEST(SmartTechTouchHandler, FailedModemLineCallsAreLogged)
{
    LogCapture log;
    SerialPluginHarness h(kPlugin);
    auto handler = h.create();
    ASSERT_TRUE(handler);
    // Without the interposer the ioctls reach a pty with no modem lines and fail: one DTR clear
    // and ten RTS steps are logged, and reading goes on.
    LineInterposer::unregisterDevice(h.device());  // a pty has no modem lines of its own
    ReaderThread reader(*handler);
    EXPECT_EQ(h.line().receiveExactly(6, 5000ms), kSc6Command);
    h.line().send(join({kSc6Answer, kTouch}));
    ASSERT_TRUE(h.finish(reader));
    EXPECT_EQ(h.sink().count(), 1u);
    EXPECT_EQ(log.levelOf("SmartTechTouchHandler IOCTL error: "), "WARN");
    EXPECT_EQ(log.count("SmartTechTouchHandler: ioctl error "), 10u);
    EXPECT_EQ(log.levelOf("SmartTechTouchHandler: ioctl error "), "WARN");
}

TEST(SmartTechTouchHandler, PassThroughBlocksAreRepaired)
{
    Synced s;
    ASSERT_TRUE(s.handler);
    s.h.line().send(kTouch);
    ASSERT_TRUE(s.h.sink().waitFor(1, 2000));  // sc6 from now on
    // ThreeNoiseBytes: 9 bytes take three drops to reach the touch frame, with one data line per
    // byte and one fix-up line per drop.
    const struct Case {
        const char* name;
        Bytes block;
        int left;
        Bytes front;
        std::size_t fixUps, dataLines;
    } cases[] = {
        {"ThreeNoiseBytes", join({{0x01, 0x02, 0x03}, kTouch}), 6, kTouch, 3, 9},
        {"SixInvalidBytes", kBadTouch, 0, {}, 0, 6},
        {"ShortBlockUnchanged", {0x01, 0x02, 0x03, 0x04}, 4, {0x01, 0x02, 0x03, 0x04}, 0, 0},
        {"AlignedBlockUnchanged", join({kTouch, {0x77}}), 7, join({kTouch, {0x77}}), 0, 0},
        {"NoFrameAnywhere", Bytes(20, 0xFF), 0, {}, 14, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<unsigned char> block(c.block.begin(), c.block.end());
        const int left = s.handler->inPassPCSync(block.data(), static_cast<int>(block.size()));
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(Bytes(block.begin(), block.begin() + left), c.front);
        EXPECT_EQ(log.count("SmartTechTouchHandler: Invalid PC fix-up, nbr bytes = "), c.fixUps);
        EXPECT_EQ(log.count("SmartTechTouchHandler: Invalid PC Data = "), c.dataLines);
    }
    // The count prints through %0x, so 9 shows as "9"; the window after three drops is kTouch, and
    // its zero bytes show as 0x0.
    LogCapture log;
    std::vector<unsigned char> block = {0x01, 0x02, 0x03, 0x41, 0x11, 0x10, 0x20, 0x00, 0x00};
    s.handler->inPassPCSync(block.data(), 9);
    EXPECT_TRUE(log.contains("SmartTechTouchHandler: Invalid PC sync n = 9"));
    EXPECT_TRUE(
        log.contains("SmartTechTouchHandler: Invalid PC fix-up, nbr bytes = 6 read 0x41 0x11 "
                     "0x10 0x20 0x0 0x0 "));
    ASSERT_TRUE(s.h.finish(*s.reader));
}

TEST(SmartTechTouchHandler, BlocksFindNoFrameBeforeTheProtocolIsKnown)
{
    SerialPluginHarness h(kPlugin);
    auto handler = h.create();
    ASSERT_TRUE(handler);
    std::vector<unsigned char> block(kTouch.begin(), kTouch.end());
    // Without a reader no mode switch has run, so the protocol is unknown and even a valid sc6
    // frame gives 0.
    EXPECT_EQ(handler->inPassPCSync(block.data(), 6), 0);
    // CTS alone decides; carrier and DSR make no difference.
    EXPECT_TRUE(handler->controllerIsPresent(TIOCM_CTS | TIOCM_CAR));
    EXPECT_FALSE(handler->controllerIsPresent(TIOCM_CAR | TIOCM_DSR));
}

TEST(SmartTechTouchHandler, TouchhostPrintsTheTouchesOfAControllerScript)
{
    // The real program pauses for real: the pulse train takes its two seconds.
    tp::sim::PtyLine line;
    // A real program on real time: the 20-second bounds leave room for the two-second pulse train.
    auto p = passthrough_tests::startTouchhost(kPlugin, line);
    EXPECT_EQ(line.receiveExactly(6, 20000ms), kSc6Command) << p.stderrText();
    // The stray 0x13 after the answer costs the next hunt one shift to reach kTouchHigh;
    // kStatusIdle is answered and produces the up line.
    line.send(join({kSc6Answer, {0x13}, kTouchHigh, kTouch, kStatusIdle}));
    EXPECT_EQ(line.receiveExactly(6, 20000ms), kStatusReply);
    EXPECT_TRUE(line.waitConsumed(20000ms));
    // Ending the line makes readData return 0, and touchhost is expected to exit with 0.
    line.hangUp();
    EXPECT_EQ(p.wait(20000ms), 0) << p.stderrText();
    EXPECT_EQ(p.stdoutText(), "down 272 544\ndown 16 32\nup 16 32\n");
}

}  // namespace
