// linewatch run on a pty while this test changes the line's settings from the other end.

#include "sim/controllers/PtyLine.h"
#include "sim/testkit/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tp::testkit::builtProgram;
using tp::testkit::ChildProcess;

// Keeps each output line from its first space on, so "+1234 9600 cs8 ..." becomes "9600 cs8 ...";
// a line with no space stays whole, since npos + 1 wraps to 0.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l.substr(l.find(' ') + 1));  // without the time
    return out;
}

// Replaces the whole of c_cflag rather than adding bits, so any flag left out is cleared; a failed
// ASSERT returns only from this helper.
void setLine(int fd, tcflag_t cflag, speed_t speed)
{
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    t.c_cflag = cflag;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
}

// Polls the child's output every 10 ms for up to 10 s; false when fewer than count lines came in
// time.
bool waitForLines(const ChildProcess& p, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (lines(p.stdoutText()).size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Each state once, in order. A pty keeps 8 data bits without parity whatever it is told, and
// has no modem lines to show.
TEST(LineWatch, PrintsEachChangeOfTheLineOnce)
{
    tp::sim::PtyLine line;
    // Set before linewatch starts, so its first line already shows cstopb, crtscts and -clocal.
    setLine(line.masterFd(), CS8 | CSTOPB | CREAD | CRTSCTS, B9600);
    auto p = ChildProcess::start(builtProgram("linewatch"),
                                 {"--interval", "5", "--for", "15000", line.slavePath()});
    ASSERT_TRUE(waitForLines(p, 1)) << p.stderrText();
    setLine(line.masterFd(), CS8 | CREAD | CLOCAL | CRTSCTS, B9600);
    ASSERT_TRUE(waitForLines(p, 2)) << p.stdoutText();
    setLine(line.masterFd(), CS8 | CREAD | CLOCAL, B19200);
    ASSERT_TRUE(waitForLines(p, 3)) << p.stdoutText();
    // Gives a repeated print time to appear, so the count of 3 below proves each state was printed
    // just once.
    std::this_thread::sleep_for(200ms);
    p.signal(SIGTERM);
    p.wait(5000ms);

    const auto seen = lines(p.stdoutText());
    ASSERT_EQ(seen.size(), 3u) << p.stdoutText();
    // Only prefixes are compared, because the text after "modem n/a" is strerror's reason, which
    // the test does not fix.
    const std::string prefixes[] = {"9600 cs8 cstopb -parenb crtscts -clocal | modem n/a",
                                    "9600 cs8 -cstopb -parenb crtscts clocal | modem n/a",
                                    "19200 cs8 -cstopb -parenb -crtscts clocal | modem n/a"};
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].compare(0, prefixes[i].size(), prefixes[i]), 0) << seen[i];
}

TEST(LineWatch, RefusesWhatItCannotWatch)
{
    struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } const kCases[] = {
        {{"/nonexistent/tty"}, 1, "cannot open /nonexistent/tty"},
        {{}, 2, "usage: linewatch"},
        {{"--for", "0", "/dev/null"}, 2, "usage: linewatch"},
    };
    // The "--for 0" case is refused with status 2 because linewatch accepts only 1 ms or more,
    // before it opens the device.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        auto p = ChildProcess::start(builtProgram("linewatch"), c.args);
        EXPECT_EQ(p.wait(20000ms), c.status);
        EXPECT_NE(p.stderrText().find(c.message), std::string::npos) << p.stderrText();
    }
}

}  // namespace
