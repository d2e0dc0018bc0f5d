// NextWindow reports through a pty and the real plug-in, and touchhost run on one.
//
// Report bytes are written out by hand: X and Y as big-endian IEEE 754 singles, the status
// byte, then the six-byte trailer.

#include "contract/LocalInfo.h"
#include "contract/ZorlanTouchHandler.h"
#include "serial/NextWindowTouchHandler/NextWindowReport.h"
#include "sim/testkit/ChildProcess.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/SerialConformance.h"
#include "sim/testkit/SerialPluginHarness.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sys/ioctl.h>
#include <thread>

using tp::testkit::SerialConformance;
// Runs the shared serial conformance checks on the NextWindow plug-in; no optional operation such
// as changeBaud is listed for it.
TP_SERIAL_CONFORMANCE(NextWindowTouchHandler);

namespace {

using tp::sim::Bytes;
using namespace std::chrono_literals;

const Bytes kFullScale = {0x46, 0xFF, 0xFE, 0x00};  // 32767.0
const Bytes k12345 = {0x46, 0x40, 0xE4, 0x00};      // 12345.0
const Bytes k100 = {0x42, 0xC8, 0x00, 0x00};        // 100.0
const Bytes kZero = {0x00, 0x00, 0x00, 0x00};
// Start byte, four middle bytes and end byte, so the reader's sync count climbs 1, 2, 3, 4, 5 and
// closes at exactly 6.
const Bytes kTrailer = {0x3C, 0x45, 0x4E, 0x44, 0x3E, 0x0D};

// Concatenates byte blocks in the given order; used both for single reports and for streams of
// several reports.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One fifteen-byte report: four bytes of X, four of Y, the status byte and the trailer, which a
// caller may replace.
Bytes report(const Bytes& x, const Bytes& y, std::uint8_t status, const Bytes& trailer = kTrailer)
{
    return join({x, y, Bytes{status}, trailer});
}

// The expected down state and scaled pixel position of one touch reaching the sink.
struct Touch {
    bool down;
    int x, y;
};

// One stream fed to a fresh handler and the touches it must yield, in order.
struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Touch> touches;
    // Matched only as a substring, so a case may log more than one line. In StrayByteRealigns the
    // first call reads 0x77 and fourteen bytes of fullX, reaching count 5 with no end, and logs
    // 0x5. The next call reads only the 0x0D, count 1, and logs the 0x1 named here.
    // SixSyncBytesWithoutAnEnd likewise logs 0x1 for its lone 0x0D after the no-end message.
    const char* logged;  // a message the handler must have logged, or null
};

// Each case builds its own harness, handler and reader, so the last status and touch state start
// at their constructor values of 0 and up.
TEST(NextWindowStream, ReportsGiveExactlyTheTouchesTheyCarry)
{
    // At 1024 by 768, full-scale X gives 32767 / 32767 * 1024 + 0.5 = 1024.5, truncated to 1024.
    // For 12345 and 100, X is 385.79 + 0.5, giving 386, and Y is 2.34 + 0.5, giving 2. A value of
    // 100 on X is 3.125 + 0.5, giving 3.
    const Bytes fullX = report(kFullScale, kZero, 1);
    // Fourteen bytes whose trailer lacks a middle byte: 0x3C gives 1, three 0x44 give 4 and 0x0D
    // gives 5. The packet is dropped, and the fullX after it is read whole.
    const Bytes shortTrailer = join({kZero, kZero, Bytes{1}, Bytes{0x3C, 0x44, 0x44, 0x44, 0x0D}});
    // Status traces from a last status of 0. Status 1 stores 1, so a following 0 is a release.
    // Status 2 stores 2, so 0 stays down. Status 11 is reported down but leaves the stored 0, so
    // 10 stays down. An unknown 5 reports nothing and keeps 1, so the 0 after it still releases,
    // at position 0,0.
    const StreamCase cases[] = {
        {"FullScaleTouchDown", fullX, {{true, 1024, 0}}, nullptr},
        {"ScaledAndRoundedHalfUp", report(k12345, k100, 1), {{true, 386, 2}}, nullptr},
        {"OneThenZeroIsARelease",
         join({fullX, report(kFullScale, kZero, 0)}),
         {{true, 1024, 0}, {false, 1024, 0}},
         nullptr},
        {"TwoThenZeroStaysDown",
         join({report(kZero, kZero, 2), report(kZero, kZero, 0)}),
         {{true, 0, 0}, {true, 0, 0}},
         nullptr},
        {"ZeroFirstIsDown", report(kZero, kZero, 0), {{true, 0, 0}}, nullptr},
        {"ElevenThenTenStaysDown",
         join({report(kZero, kZero, 11), report(kZero, kZero, 10)}),
         {{true, 0, 0}, {true, 0, 0}},
         nullptr},
        {"UnknownStatusIsDroppedAndKeepsTheState",
         join({fullX, report(kZero, kZero, 5), report(kZero, kZero, 0)}),
         {{true, 1024, 0}, {false, 0, 0}},
         nullptr},
        {"FiveSyncBytesDropThePacket",
         join({shortTrailer, fullX}),
         {{true, 1024, 0}},
         "Invalid packet - nbr sync bytes not 6 0x5"},
        // A stray byte costs the next report (its end falls into the following call); the
        // one after it lines up again.
        {"StrayByteRealigns",
         join({Bytes{0x77}, fullX, report(k100, k100, 1)}),
         {{true, 3, 2}},
         "Invalid packet - nbr sync bytes not 6 0x1"},
        // Six trailer bytes with the end among the first six: the status would lie before
        // the buffer.
        {"StatusBeforeTheBufferIsDropped",
         join({Bytes{0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x0D}, fullX}),
         {{true, 1024, 0}},
         "Invalid packet - report of 6 bytes, not 15"},
        // Six trailer bytes and no end within fifteen: no report end at all.
        {"SixSyncBytesWithoutAnEndAreDropped",
         join({Bytes(9, 0x01), Bytes{0x3C, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E}, Bytes{0x0D}, fullX}),
         {{true, 1024, 0}},
         "Invalid packet - no end of report within 15 bytes"},
        // A report that lost its first byte has the right status but no position.
        {"ShortReportIsDropped",
         join({Bytes(fullX.begin() + 1, fullX.end()), report(k100, k100, 1)}),
         {{true, 3, 2}},
         "Invalid packet - report of 14 bytes, not 15"},
    };
    // Scaling reads the resolution from the LocalInfo singleton on every extractPosition, so one
    // setting serves every case.
    LocalInfo::Instance()->setResolution(1024, 768);
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures log lines from here on, so messages from this handler's run can be checked.
        tp::testkit::LogCapture log;
        tp::testkit::SerialPluginHarness h("NextWindowTouchHandler");
        auto handler = h.create();
        ASSERT_TRUE(handler);
        tp::testkit::ReaderThread reader(*handler);
        h.line().send(c.stream);
        ASSERT_TRUE(h.finish(reader));
        auto reports = h.sink().reports();
        // Dropped packets add nothing, so the count must equal the listed touches, not the number
        // of reports sent.
        ASSERT_EQ(reports.size(), c.touches.size());
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].down, c.touches[i].down) << "touch " << i;
            EXPECT_EQ(reports[i].raw, GfPoint(c.touches[i].x, c.touches[i].y)) << "touch " << i;
        }
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
            // DiagnosticString messages carry the Diag level.
            EXPECT_EQ(log.levelOf(c.logged), "Diag");
        }
        // A line that hung up ends the reader instead of spinning on failed reads.
        EXPECT_EQ(reader.results().back(), 0);
        // The handler never writes to the controller, so any output within 20 ms is a failure.
        EXPECT_TRUE(h.line().drain(20ms).empty()) << "the handler sent a command";
    }
}

// Full scale on both axes lands exactly on the width and height: 32767 / 32767 * w + 0.5 truncates
// to w, as in 1920 and 1080.
TEST(NextWindowScaling, FollowsTheDisplayResolution)
{
    const Bytes stream = report(kFullScale, kFullScale, 1);
    const struct {
        unsigned short w, h;
    } sizes[] = {{1024, 768}, {1920, 1080}, {800, 480}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.w);
        // Set before the handler is created and the report is sent, since the position is scaled
        // when the report is processed.
        LocalInfo::Instance()->setResolution(s.w, s.h);
        tp::testkit::SerialPluginHarness h("NextWindowTouchHandler");
        auto handler = h.create();
        ASSERT_TRUE(handler);
        tp::testkit::ReaderThread reader(*handler);
        h.line().send(stream);
        ASSERT_TRUE(h.finish(reader));
        ASSERT_EQ(h.sink().count(), 1u);
        EXPECT_EQ(h.sink().reports()[0].raw, GfPoint(s.w, s.h));
    }
    // Restores the resolution the other tests assume; the singleton outlives this test.
    LocalInfo::Instance()->setResolution(1024, 768);
}

// Calls scaled directly to reach values that a report can carry but that no int32 coordinate can
// hold.
TEST(NextWindowScaling, ValuesNoCoordinateHoldsArePinned)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        std::int32_t expected;
    } cases[] = {
        {32767.0f, 1024},
        {-32767.0f, -1023},  // -1024 + 0.5, truncated toward zero
        {std::nanf(""), 0},
        {inf, std::numeric_limits<std::int32_t>::max()},
        {-inf, std::numeric_limits<std::int32_t>::min()},
        {3.0e38f, std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // At 1024 pixels, 3.0e38 scales to about 9.4e36, past the int32 range, so it pins to the
        // maximum as infinity does. NaN stays NaN after adding 0.5 and gives 0.
        EXPECT_EQ(nextwindow::scaled(c.value, 1024), c.expected);
    }
}

// The constructor asks for CS8, CREAD and CLOCAL at B115200. It sets no stop-bit, parity or
// hardware flow flag, which the checks below confirm.
TEST(NextWindowHandler, OpensAt115200AndLogsItsVersion)
{
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h("NextWindowTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    const char* version = "NextWindowTouchHandler: Dynamic Load Version is v1.0";
    // The constructor logs its version once through DiagnosticString, hence the Diag level.
    EXPECT_EQ(log.levelOf(version), "Diag");
    termios tio{};
    ASSERT_EQ(tcgetattr(handler->descriptor(), &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (CSTOPB | PARENB | CRTSCTS), 0u);
    // The last two constructor arguments, 32 and 1, read back through packetLength and fifth.
    EXPECT_EQ(handler->packetLength(), 32);
    EXPECT_EQ(handler->fifth(), 1);
}

// lineControlChange hands every call to CalibratedTouchHandler first, which the harness counts.
// CTS in state 1 only sets the pending-mode flag, so no case writes anything.
TEST(NextWindowHandler, LineChangesReachTheFrameworkAndSendNothing)
{
    const struct {
        int lines, state;
    } cases[] = {{TIOCM_CTS, 1}, {TIOCM_CTS, 0}, {TIOCM_CTS, 2}, {TIOCM_CAR, 1}, {0, 0}};
    tp::testkit::SerialPluginHarness h("NextWindowTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    for (const auto& c : cases) {
        int before = handler->lineChanges();
        handler->lineControlChange(c.lines, c.state);
        // Every call, whatever its lines and state, reaches the framework exactly once with its
        // values unchanged.
        EXPECT_EQ(handler->lineChanges(), before + 1);
        EXPECT_EQ(handler->lastLines(), c.lines);
        EXPECT_EQ(handler->lastLineState(), c.state);
    }
    EXPECT_TRUE(h.line().drain(20ms).empty());
    // Reports still come through after the controller came back.
    tp::testkit::ReaderThread reader(*handler);
    // One full-scale report after the line changes still gives one touch, so the pending flag does
    // not stop reading.
    h.line().send(report(kFullScale, kZero, 1));
    ASSERT_TRUE(h.finish(reader));
    EXPECT_EQ(h.sink().count(), 1u);
}

// touchhost as a person runs it, with an independent controller script on a pty.
TEST(NextWindowTouchhost, PrintsTheTouchesOfAScript)
{
    tp::sim::PtyLine line;
    auto p = tp::testkit::ChildProcess::start(
        tp::testkit::builtProgram("touchhost"),
        {"--resolution", "1920x1080", "NextWindowTouchHandler", line.slavePath()});
    // The port is ready once touchhost has set it to the controller's speed.
    bool ready = false;
    // Up to 2000 tries of 10 ms. The pty's settings are shared by both ends, so the master sees
    // the speed touchhost set.
    for (int i = 0; i < 2000 && !ready; ++i) {
        termios tio{};
        ready = tcgetattr(line.masterFd(), &tio) == 0 && cfgetispeed(&tio) == B115200;
        if (!ready)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(ready) << p.stderrText();
    // A further pause so the report bytes do not arrive before the handler's setup is done.
    std::this_thread::sleep_for(300ms);
    // The leading 0x13 costs the full-scale report. The first call reads 0x13 and fourteen of its
    // bytes, count 5 with no end, and the next reads its 0x0D alone, count 1. The 12345/100 report
    // with status 1 then prints down, and status 0 after a last status of 1 prints up at the same
    // place.
    line.send(join({Bytes{0x13}, report(kFullScale, kZero, 1), report(k12345, k100, 1),
                    report(k12345, k100, 0)}));
    EXPECT_TRUE(line.waitConsumed(20000ms));
    // Hanging up after every byte is consumed makes the reads fail, so readData answers 0 and
    // touchhost can end.
    line.hangUp();
    EXPECT_EQ(p.wait(20000ms), 0) << p.stderrText();
    // 12345 / 32767 * 1920 = 723.4, 100 / 32767 * 1080 = 3.3.
    EXPECT_EQ(p.stdoutText(), "down 723 3\nup 723 3\n");
}

// The emulated controller's stroke, as touchhost prints it.
TEST(NextWindowTouchhost, TheEmulatedControllerPlaysItsStroke)
{
    // The emulator waits up to 3 s for the line speed, then 200 ms, then 20 ms per report, well
    // inside the 40 s allowed.
    auto p = tp::testkit::ChildProcess::start(tp::testkit::builtProgram("touchhost"),
                                              {"--emulate", "NextWindowTouchHandler"});
    EXPECT_EQ(p.wait(40000ms), 0) << p.stderrText();
    // The numbers match scaling at 1024 by 768: 8192 / 32767 * 1024 = 256.01 and 16384 / 32767 *
    // 768 = 384.01, each truncated after adding 0.5. The last point repeats the third with status
    // 0 after 1, so it prints up.
    EXPECT_EQ(p.stdoutText(), "down 256 384\ndown 288 396\ndown 320 408\nup 320 408\n");
}

}  // namespace
