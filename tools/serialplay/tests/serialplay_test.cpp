// serialplay run as a person runs it, with this test as the panel at the other end of the line:
// the line is a pty, the program's DEVICE its slave and the panel's end its master.

#include "serial/EloCommon/testing/EloFrames.h"
#include "sim/controllers/PtyLine.h"
#include "sim/testkit/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tp::sim::Bytes;
using tp::testkit::builtProgram;
using tp::testkit::ChildProcess;

bool waitForOutput(const ChildProcess& p, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (p.stdoutText().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(SerialPlay, PlaysTheControllerOnceThePanelHasSpoken)
{
    namespace elo = tp::sim::elo;
    tp::sim::PtyLine panel;
    auto p =
        ChildProcess::start(builtProgram("serialplay"),
                            {"--trace", "--linger", "100", "EloTouchHandler", panel.slavePath()});
    ASSERT_TRUE(waitForOutput(p, "waiting for the panel")) << p.stderrText();
    // Nothing comes before the panel's first command.
    EXPECT_TRUE(panel.receive(1, 300ms).empty());

    const Bytes mode = {elo::kLeadIn, elo::kMode, 0x00, 0x87, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(panel.send(mode));
    // The acknowledgement, then a stroke of touch reports that ends lifted.
    const Bytes got = panel.receiveExactly(6 * elo::kMessageSize, 10000ms);
    ASSERT_EQ(got.size(), 6 * elo::kMessageSize);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + elo::kMessageSize), elo::ack());
    for (std::size_t m = 1; m < 6; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(got[m * elo::kMessageSize + 1], elo::kTouch);
        EXPECT_EQ((got[m * elo::kMessageSize + 2] & elo::kUntouchBit) != 0, m == 5);
    }
    EXPECT_EQ(p.wait(10000ms), 0) << p.stderrText();
    // The trace shows both directions.
    EXPECT_NE(p.stdoutText().find("< 55 4d 00 87"), std::string::npos) << p.stdoutText();
    EXPECT_NE(p.stdoutText().find("> 55 41"), std::string::npos) << p.stdoutText();
    EXPECT_NE(p.stdoutText().find("stroke played"), std::string::npos);
}

TEST(SerialPlay, RefusesWhatItCannotPlay)
{
    tp::sim::PtyLine panel;
    struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } const kCases[] = {
        {{"NoSuchHandler", panel.slavePath()}, 1, "no emulated controller for NoSuchHandler"},
        {{"EloTouchHandler", "/nonexistent/tty"}, 1, "cannot open /nonexistent/tty"},
        {{"--wait", "200", "EloTouchHandler", panel.slavePath()},
         1,
         "the panel said nothing within 200 ms"},
        {{"EloTouchHandler"}, 2, "usage: serialplay"},
        {{"--wait", "soon", "EloTouchHandler", panel.slavePath()}, 2, "usage: serialplay"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        auto p = ChildProcess::start(builtProgram("serialplay"), c.args);
        EXPECT_EQ(p.wait(20000ms), c.status);
        EXPECT_NE(p.stderrText().find(c.message), std::string::npos) << p.stderrText();
    }
}

TEST(SerialPlay, EndsWhenThePanelsSideHangsUp)
{
    auto panel = std::make_unique<tp::sim::PtyLine>();
    auto p = ChildProcess::start(builtProgram("serialplay"),
                                 {"SmartTechTouchHandler", panel->slavePath()});
    ASSERT_TRUE(waitForOutput(p, "waiting for the panel")) << p.stderrText();
    // The SMART controller waits ten seconds for its mode command; the hang-up must not.
    ASSERT_TRUE(panel->send(Bytes{0x00}));
    std::this_thread::sleep_for(200ms);
    panel.reset();
    EXPECT_EQ(p.wait(5000ms), 1);
    EXPECT_NE(p.stderrText().find("hung up"), std::string::npos) << p.stderrText();
}

}  // namespace
