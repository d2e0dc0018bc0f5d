// Driven time: pauses and waits on quiet lines end at once, and a controller that is about to
// answer is never taken for silence. Real time stays real.

#include "sim/controllers/PtyLine.h"
#include "sim/testkit/TestClock.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/select.h>
#include <sys/time.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using tp::testkit::DrivenTime;
using tp::testkit::QuietLine;
using tp::testkit::TestClock;
using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;

// Whole milliseconds of real time since t0, truncated, used to tell a wait that really slept from
// one cut short.
long long msSince(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// The handler's end of a line: the slave side, raw.
struct Port {
    int fd;
    // Opens the slave without taking it as controlling terminal, then sets raw mode so single
    // bytes such as "?" pass with no line buffering or echo.
    explicit Port(const tp::sim::PtyLine& line)
        : fd(::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    ~Port() { ::close(fd); }
    // Returns poll's result: 1 when a byte waits, 0 when ms pass with none, -1 on error.
    int waitReadable(int ms) const
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms);
    }
};

// select with no descriptors is a plain pause; 30 ms becomes timeval {0, 30000}.
int pauseWithSelect(long ms)
{
    timeval tv{0, ms * 1000};
    return ::select(0, nullptr, nullptr, nullptr, &tv);
}

// A controller that answers each byte it reads with `answer` after `delay`, marking itself
// busy the way the scripted controllers do.
class EchoController {
public:
    // m_quiet declares the slave path quiet with the master descriptor, and the thread starts
    // last, after every member run() uses.
    EchoController(tp::sim::PtyLine& line, std::string answer, std::chrono::milliseconds delay)
        : m_line(line),
          m_answer(std::move(answer)),
          m_delay(delay),
          m_quiet(line.slavePath(), line.masterFd()),
          m_thread([this] { run(); })
    {
    }
    ~EchoController()
    {
        // The loop sees m_stop within one 5 ms poll, plus any answer delay in progress, so the
        // join returns soon after.
        m_stop = true;
        m_thread.join();
    }
    int taken() const { return m_taken; }

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_line.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0)
                continue;
            // Busy from before the read until after the answer, so a driven wait on the handler's
            // end during the delay is real and sees the answer; with an empty answer the line
            // turns quiet again and the wait is cut short.
            m_quiet.setBusy(true);
            char buf[64];
            const ssize_t n = ::read(m_line.masterFd(), buf, sizeof buf);
            if (n > 0) {
                m_taken += static_cast<int>(n);
                std::this_thread::sleep_for(m_delay);
                if (!m_answer.empty())
                    m_line.send(m_answer.data(), m_answer.size());
            }
            m_quiet.setBusy(false);
        }
    }

    tp::sim::PtyLine& m_line;
    std::string m_answer;
    std::chrono::milliseconds m_delay;
    std::atomic<int> m_taken{0};
    std::atomic<bool> m_stop{false};
    QuietLine m_quiet;
    std::thread m_thread;
};

// Without DrivenTime, pauses and waits on a quiet line take their full time and TestClock neither
// moves nor records pauses.
TEST(TestClock, RealTimeSleepsForReal)
{
    ASSERT_FALSE(TestClock::driven());
    tp::sim::PtyLine line;
    QuietLine quiet(line.slavePath());
    Port port(line);
    const long long before = TestClock::now();
    auto t0 = Clock::now();
    EXPECT_EQ(pauseWithSelect(30), 0);
    EXPECT_GE(msSince(t0), 30);
    t0 = Clock::now();
    EXPECT_EQ(port.waitReadable(30), 0);
    EXPECT_GE(msSince(t0), 30);
    EXPECT_EQ(TestClock::now(), before);
    EXPECT_TRUE(TestClock::takePauses().empty());
}

TEST(TestClock, DrivenPausesReturnAtOnceAndAreRecorded)
{
    DrivenTime driven;
    TestClock::takePauses();
    const long long before = TestClock::now();
    const auto t0 = Clock::now();
    // 2 s plus 500000 µs is a 2500 ms pause; the driven select leaves nothing of it in the
    // timeval.
    timeval tv{2, 500000};
    EXPECT_EQ(::select(0, nullptr, nullptr, nullptr, &tv), 0);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);
    EXPECT_EQ(::poll(nullptr, 0, 200), 0);
    EXPECT_EQ(pauseWithSelect(10), 0);
    EXPECT_LT(msSince(t0), 1000);
    EXPECT_EQ(TestClock::takePauses(), (std::vector<long>{2500, 200, 10}));
    // The clock moves by the sum of the recorded pauses: 2500 + 200 + 10 = 2710.
    EXPECT_EQ(TestClock::now() - before, 2710);
    EXPECT_TRUE(TestClock::takePauses().empty());
}

TEST(TestClock, DrivenWaitsOnAQuietLineTimeOutAtOnceUnlessSomethingIsThere)
{
    DrivenTime driven;
    tp::sim::PtyLine line;
    Port port(line);
    {
        // Not declared quiet: the wait is real.
        const auto t0 = Clock::now();
        EXPECT_EQ(port.waitReadable(30), 0);
        EXPECT_GE(msSince(t0), 30);
    }
    QuietLine quiet(line.slavePath());
    const long long before = TestClock::now();
    auto t0 = Clock::now();
    // The 2000 ms wait returns 0 at once, yet the clock moves by more than 1000 ms.
    EXPECT_EQ(port.waitReadable(2000), 0);
    EXPECT_LT(msSince(t0), 1000);
    EXPECT_GT(TestClock::now() - before, 1000) << "driven time moves by the wait cut short";

    line.send({0x41});
    EXPECT_EQ(port.waitReadable(2000), 1) << "a byte already there is read";

    // The handler's end reopened: the same device, still quiet.
    Port again(line);
    // Reading the byte sent above leaves the line empty, so the new descriptor's wait is cut short
    // too.
    char byte;
    ASSERT_EQ(::read(again.fd, &byte, 1), 1);
    t0 = Clock::now();
    EXPECT_EQ(again.waitReadable(2000), 0);
    EXPECT_LT(msSince(t0), 1000);

    // A wait for room to write is never cut short (a pty always has room here).
    pollfd out{port.fd, POLLOUT, 0};
    EXPECT_EQ(::poll(&out, 1, 2000), 1);

    // While the line is busy its waits are real again.
    quiet.setBusy(true);
    t0 = Clock::now();
    EXPECT_EQ(port.waitReadable(30), 0);
    EXPECT_GE(msSince(t0), 30);
}

TEST(TestClock, AControllerAboutToAnswerIsWaitedFor)
{
    DrivenTime driven;
    // Each round sends one byte; with the 30 ms delay the controller stays busy until it answers,
    // so the driven wait lasts until "ok" arrives.
    const struct {
        const char* name;
        std::chrono::milliseconds delay;
        int rounds;
    } cases[] = {{"answers at once", 0ms, 200}, {"answers after 30 ms", 30ms, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tp::sim::PtyLine line;
        Port port(line);
        EchoController controller(line, "ok", c.delay);
        for (int i = 0; i < c.rounds; ++i) {
            ASSERT_EQ(::write(port.fd, "?", 1), 1);
            ASSERT_EQ(port.waitReadable(2000), 1) << "round " << i;
            char buf[2];
            // Both bytes of "ok" are read, so each round starts on an empty line.
            ASSERT_EQ(::read(port.fd, buf, 2), 2);
        }
        EXPECT_EQ(controller.taken(), c.rounds);
    }
}

TEST(TestClock, AControllerThatDoesNotAnswerIsNotWaitedFor)
{
    DrivenTime driven;
    tp::sim::PtyLine line;
    Port port(line);
    // An empty answer: each byte is taken and nothing comes back, so every 2000 ms wait is cut
    // short.
    EchoController controller(line, "", 0ms);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(::write(port.fd, "?", 1), 1);
        const auto t0 = Clock::now();
        EXPECT_EQ(port.waitReadable(2000), 0);
        EXPECT_LT(msSince(t0), 1000);
    }
    EXPECT_EQ(controller.taken(), 20);
}

TEST(TestClock, APauseLetsTheControllersTakeWhatWasSent)
{
    DrivenTime driven;
    tp::sim::PtyLine line;
    Port port(line);
    EchoController controller(line, "", 20ms);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(::write(port.fd, "?", 1), 1);
        // The driven pause must let the controller take the byte before the flush, so taken()
        // reaches i each round.
        EXPECT_EQ(pauseWithSelect(100), 0);
        // A port flushed after the pause has lost nothing the controller was sent.
        tcflush(port.fd, TCIOFLUSH);
        EXPECT_EQ(controller.taken(), i);
    }
}

TEST(TestClock, TheTimeOfDayCanBeFixedAndMovesWithDrivenTime)
{
    // Fixed at 1000 s; the driven 1500 ms pause moves it to 1001 s and 500000 µs.
    TestClock::setTimeOfDay(1000);
    timeval tv{};
    ASSERT_EQ(::gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(tv.tv_sec, 1000);
    EXPECT_EQ(tv.tv_usec, 0);
    {
        DrivenTime driven;
        pauseWithSelect(1500);
    }
    ASSERT_EQ(::gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(tv.tv_sec, 1001);
    EXPECT_EQ(tv.tv_usec, 500000);
    TestClock::clearTimeOfDay();
    ASSERT_EQ(::gettimeofday(&tv, nullptr), 0);
    // A real clock reads far beyond 1000000000 s, which tells it from the fixed 1000.
    EXPECT_GT(tv.tv_sec, 1000000000) << "the real time of day is back";
}

}  // namespace
