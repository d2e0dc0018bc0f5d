// The SMART HID plug-ins as a person runs them: touchhost plays each emulated controller's
// stroke through the plug-in file and prints its touches; with the PC attached, the PC's
// driver tries to set the controller's mode back after enumeration, and the handler answers
// that SET_REPORT itself.

#include <gtest/gtest.h>

#include <sstream>

#include "sim/testkit/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using tp::testkit::ChildProcess;

// Starting a program under qemu-user takes a while; this bounds the wait, it is no timing.
constexpr auto kEnd = 60000ms;

const char kIntercepted[] = "pc 21 09 0302 0001 0002 -> ack (handler)";

// The touch lines of touchhost's output, and whether the intercepted request is among the rest.
std::string touchLines(const std::string& out, bool* intercepted)
{
    std::istringstream in(out);
    std::string touches;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pc ", 0) == 0)
            *intercepted = *intercepted || line == kIntercepted;
        else
            touches += line + "\n";
    }
    return touches;
}

TEST(SmartHidTouchhost, EachPluginPrintsItsControllersStrokeAndAnswersThePcsSetReport)
{
    const struct {
        const char* plugin;
        const char* touches;
    } cases[] = {
        // 8-bit coordinates times 257; the report of id 1 in each stroke is not decoded.
        {"ZorlanSmartHandler_A",
         "down 16448 12336\ndown 18504 13364\ndown 20560 14392\nup 20560 14392\n"},
        {"ZorlanSmartHandler_B", "down 4660 2048\ndown 4864 2112\ndown 5120 2176\nup 5120 2176\n"},
        {"ZorlanSmartHandlerID250",
         "down 8224 32896\ndown 9252 33924\ndown 10280 34952\nup 10280 34952\n"},
        // No release report: the touch timer ends the touch where it was.
        {"ZorlanSmartPodiumHandler", "down 1024 768\ndown 1152 832\ndown 1280 896\nup 1280 896\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        {
            ChildProcess p = ChildProcess::start(tp::testkit::builtProgram("touchhost"),
                                                 {"--emulate", c.plugin});
            EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
            EXPECT_EQ(p.stdoutText(), c.touches);
        }
        ChildProcess p = ChildProcess::start(tp::testkit::builtProgram("touchhost"),
                                             {"--emulate", "--pc", c.plugin});
        EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
        bool intercepted = false;
        EXPECT_EQ(touchLines(p.stdoutText(), &intercepted), c.touches);
        EXPECT_TRUE(intercepted) << p.stdoutText();
    }
}

}  // namespace
