// The protocol 6 and 7 plug-ins as a person runs them: touchhost binds each to its emulated
// SMART Podium (the touch-mode request echoed), plays the stroke and prints the touches. With
// the PC attached and the input manager forwarding, the reports after the first touch-down
// reach the PC: the wish to forward is taken at touch transitions.

#include <gtest/gtest.h>

#include <sstream>

#include "sim/testkit/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using tp::testkit::ChildProcess;

// Starting a program under qemu-user takes a while; this bounds the wait, it is no timing.
constexpr auto kEnd = 60000ms;

const char kTouches[] = "down 4660 2048\ndown 4864 2112\ndown 5120 2176\nup 5120 2176\n";

TEST(NWSMARTProtocolTouchhost, EachPluginBindsItsControllerAndPrintsItsStroke)
{
    for (const char* plugin : {"NWSMARTProtocol6UsbHandler", "NWSMARTProtocol7UsbHandler"}) {
        SCOPED_TRACE(plugin);
        {
            ChildProcess p =
                ChildProcess::start(tp::testkit::builtProgram("touchhost"), {"--emulate", plugin});
            EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
            EXPECT_EQ(p.stdoutText(), kTouches);
            EXPECT_EQ(p.stderrText().find("did not bind"), std::string::npos) << p.stderrText();
        }
        ChildProcess p = ChildProcess::start(tp::testkit::builtProgram("touchhost"),
                                             {"--emulate", "--pc", "--forward", plugin});
        EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
        std::istringstream out(p.stdoutText());
        std::string touches;
        std::vector<std::string> reports;
        for (std::string line; std::getline(out, line);) {
            if (line.rfind("pc report ", 0) == 0)
                reports.push_back(line.substr(10, 14));
            else if (line.rfind("pc ", 0) != 0)
                touches += line + "\n";
        }
        EXPECT_EQ(touches, kTouches);
        // Report id, touch, -, X, Y of the second, third and fourth reports.
        EXPECT_EQ(reports,
                  (std::vector<std::string>{"01010000134008", "01010000148008", "01000000148008"}))
            << p.stdoutText();
    }
}

}  // namespace
