#pragma once
// touchhost as a person runs it, for the USB plug-ins' tests: the program with its arguments,
// waited for, and its output split into the touch lines and the PC's lines ("pc ...").
//
//   const usb_testing::TouchhostRun run({"--emulate", "--pc", "ZorlanUSBNECTouch"});
//   ASSERT_EQ(run.status, 0) << run.err;
//   EXPECT_EQ(run.touches, (std::vector<std::string>{"down 4096 2048", "up 4096 2048"}));
//   EXPECT_EQ(run.lastPc(2), ...);

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "sim/testkit/ChildProcess.h"

namespace usb_testing {

struct TouchhostRun {
    explicit TouchhostRun(const std::vector<std::string>& args)
    {
        auto p = tp::testkit::ChildProcess::start(tp::testkit::builtProgram("touchhost"), args);
        // Starting a program under qemu-user takes a while; this bounds the wait, it is no
        // timing.
        status = p.wait(std::chrono::milliseconds(60000));
        out = p.stdoutText();
        err = p.stderrText();
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            (line.rfind("pc ", 0) == 0 ? pc : touches).push_back(line);
    }

    // The last `n` of the PC's lines (all of them when there are fewer).
    std::vector<std::string> lastPc(size_t n) const
    {
        return std::vector<std::string>(pc.end() - static_cast<long>(n < pc.size() ? n : pc.size()),
                                        pc.end());
    }

    int status;
    std::string out;
    std::string err;
    std::vector<std::string> touches;  // every line that is not the PC's, in order
    std::vector<std::string> pc;       // the PC's lines, in order
};

}  // namespace usb_testing
