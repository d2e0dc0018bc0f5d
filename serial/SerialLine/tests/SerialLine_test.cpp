/*
 * Exercises the serial_line helpers against a raw pseudo-terminal: each test writes on the master
 * what a controller would send and calls readReply, waitReadable, mdelay or makeRaw on the slave.
 * readReply is expected to collect a reply that arrives in pieces, stop at the terminator or at
 * the requested length, tell a silent line from a stalled one, report a hung-up line through
 * readErrno and never write past the length. On driven time, pauses and waits are expected to come
 * from the test clock, so real time stays short while the driven clock moves on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "serial/SerialLine/SerialLine.h"
#include "sim/testkit/TestClock.h"

namespace {

// A raw pty: the test writes on master what a controller would send.
struct Line {
    int master = -1, slave = -1;
    Line()
    {
        // Name, termios and window size are left null; the slave is then made raw so the line
        // discipline neither echoes nor edits the bytes the tests send.
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        struct termios t;
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    ~Line()
    {
        close(master);
        close(slave);
    }
    void send(const std::string& s) const
    {
        // ASSERT in a void function only returns from send; a short write fails the test.
        ASSERT_EQ(write(master, s.data(), s.size()), (ssize_t)s.size());
    }
};

long long msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 t0)
        .count();
}

TEST(ReadReply, CollectsPiecesUntilTerminatorOrLength)
{
    const struct {
        const char* name;
        std::string first, later;  // later arrives 50 ms after first
        size_t want;
        std::string got;
    } cases[] = {
        {"whole", "\x01Q10123\r", "", 8, "\x01Q10123\r"},
        {"split", "\x01Q1", "0123\r", 8, "\x01Q10123\r"},
        {"short reply ends at CR",
         "\x01"
         "0\r",
         "", 8,
         "\x01"
         "0\r"},
        {"leading CR is data", "\r", "AB", 3, "\rAB"},
        {"stops at length",
         "\x01"
         "0\rXYZ",
         "", 3,
         "\x01"
         "0\r"},
    };
    // Each case gets a fresh pty, so no bytes of an earlier case are left on the line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.send(c.first);
        // The thread captures the pty and the case by reference and is joined before the pty goes
        // out of scope. In "split" readReply already holds "\x01Q1" and must wait out the 50 ms
        // gap to reach the CR.
        std::thread later([&] {
            if (c.later.empty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            line.send(c.later);
        });
        unsigned char buf[16];
        // 0xEE is a sentinel: any other value at buf[want] means readReply wrote past the length;
        // want is at most 8, well inside the 16 bytes.
        memset(buf, 0xEE, sizeof buf);
        const auto r = serial_line::readReply(line.slave, buf, c.want, 1000, 1000, '\r');
        later.join();
        EXPECT_FALSE(r.silent);
        // "leading CR is data" expects a CR as the first byte not to end the reply, so 3 bytes
        // give "\rAB"; in "stops at length" XYZ stays unread.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), r.count), c.got);
        EXPECT_EQ(buf[c.want], 0xEE) << "wrote past the requested length";
    }
}

TEST(ReadReply, SilentAndStalledLinesEndWithinTheirWaits)
{
    Line line;
    unsigned char buf[8];
    auto t0 = std::chrono::steady_clock::now();
    // Nothing was sent: the reply is silent with no bytes, and both 100 ms waits end well under
    // the one-second bound.
    auto r = serial_line::readReply(line.slave, buf, 8, 100, 100, '\r');
    EXPECT_TRUE(r.silent);
    EXPECT_EQ(r.count, 0u);
    EXPECT_LT(msSince(t0), 1000);

    // Three bytes without a CR: the reply is not silent and keeps the 3 bytes that came before the
    // line went quiet.
    line.send("\x01Q1");
    t0 = std::chrono::steady_clock::now();
    r = serial_line::readReply(line.slave, buf, 8, 100, 100, '\r');
    EXPECT_FALSE(r.silent);
    EXPECT_EQ(r.count, 3u);
    EXPECT_LT(msSince(t0), 1000);
}

// The helpers pause and wait only through calls a test program serves from its clock: on
// driven time, with nothing to come on the line, none of them sleeps.
TEST(DrivenTime, PausesAndWaitsAreTheTestsToEnd)
{
    using tp::testkit::TestClock;
    tp::testkit::DrivenTime driven;
    Line line;
    tp::testkit::QuietLine quiet(ttyname(line.slave));
    TestClock::takePauses();
    const long long before = TestClock::now();
    const auto t0 = std::chrono::steady_clock::now();
    // The 1500 ms pause is recorded once on the test clock instead of being slept.
    serial_line::mdelay(1500);
    EXPECT_EQ(TestClock::takePauses(), std::vector<long>{1500});
    EXPECT_EQ(serial_line::waitReadable(line.slave, 2000), 0);
    unsigned char buf[8];
    auto r = serial_line::readReply(line.slave, buf, 8, 2000, 2000, '\r');
    EXPECT_TRUE(r.silent);
    line.send("\x01Q1");
    r = serial_line::readReply(line.slave, buf, 8, 2000, 2000, '\r');
    EXPECT_EQ(r.count, 3u) << "a reply that stops is taken as far as it came";
    EXPECT_LT(msSince(t0), 1000);
    // The driven clock must have moved by the pause plus at least three seconds of waits while
    // real time stayed under one second.
    EXPECT_GE(TestClock::now() - before, 1500 + 3 * 1000);
}

TEST(ReadReply, HungUpLineIsAReadFailure)
{
    Line line;
    // With the master closed, reads on the slave fail; /dev/null is opened in its place so the
    // destructor closes a descriptor the test owns.
    close(line.master);
    line.master = open("/dev/null", O_RDONLY);
    unsigned char buf[8];
    const auto r = serial_line::readReply(line.slave, buf, 8, 100, 100, '\r');
    EXPECT_EQ(r.count, 0u);
    EXPECT_NE(r.readErrno, 0);
}

TEST(MakeRaw, AppliesSpeedAndLineBits)
{
    Line line;
    bool called = false;
    // Speed and line bits are passed together in one cflag value; the callback must run during
    // makeRaw.
    const tcflag_t cflag = B19200 | CS8 | CSTOPB | CREAD | CLOCAL;
    EXPECT_EQ(serial_line::makeRaw(line.slave, cflag, [&] { called = true; }),
              serial_line::RawResult::Done);
    EXPECT_TRUE(called);
    struct termios t;
    ASSERT_EQ(tcgetattr(line.slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), (speed_t)B19200);
    EXPECT_EQ(t.c_cflag & (CSIZE | CSTOPB | CREAD | CLOCAL),
              (tcflag_t)(CS8 | CSTOPB | CREAD | CLOCAL));
    // Raw mode is expected to clear all local and input flags and to set VMIN 1 and VTIME 1.
    EXPECT_EQ(t.c_lflag, 0u);
    EXPECT_EQ(t.c_iflag, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 1);

    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    // A pipe is no terminal, so reading its settings fails and makeRaw reports GetFailed.
    EXPECT_EQ(serial_line::makeRaw(pipefd[0], cflag, [] {}), serial_line::RawResult::GetFailed);
    close(pipefd[0]);
    close(pipefd[1]);
}

}  // namespace
