// The seven HID default plug-ins through touchhost, as a person runs them: each plays its
// emulated controller's stroke (--emulate), and each replays a hid-recorder recording
// (--replay), chosen by the touch-driver table where the table names the plug-in for the
// recorded controller.

#include <gtest/gtest.h>

#include "sim/testkit/ChildProcess.h"

namespace {

using tp::testkit::ChildProcess;
using namespace std::chrono_literals;

// Starting a program under qemu-user takes a while; this bounds the wait, it is no timing.
constexpr auto kEnd = 60000ms;

const std::string kRecordings = TP_SOURCE_DIR "/usb/HidDefaultCommon/tests/recordings/";

ChildProcess touchhost(const std::vector<std::string>& args)
{
    return ChildProcess::start(tp::testkit::builtProgram("touchhost"), args);
}

std::string ownLines(const std::string& err)
{
    std::string own;
    size_t at = 0;
    while ((at = err.find("touchhost: ", at)) != std::string::npos) {
        const size_t end = err.find('\n', at);
        own += err.substr(at, end - at) + "\n";
        at = end;
    }
    return own;
}

TEST(HidDefaultTouchhost, EveryPluginPlaysItsEmulatedStroke)
{
    const struct {
        const char* plugin;
        const char* touches;
    } cases[] = {
        {"ZorlanDefaultUsbHandler",
         "down 4096 2048\ndown 4352 2176\ndown 4608 2304\nup 4608 2304\n"},
        // No lift report: the handler's release, 500 ms after the last touch.
        {"ZorlanDefaultUsbHandler1", "down 768 512\ndown 832 544\ndown 896 576\nup 896 576\n"},
        {"ZorlanDefaultUsbHandler2",
         "down 1024 1280\ndown 1088 1312\ndown 1152 1344\nup 1152 1344\n"},
        {"ZorlanDefaultUsbHandler3",
         "down 4096 8192\ndown 4224 8256\ndown 4352 8320\nup 4352 8320\n"},
        {"Zorlan_0EEF_7200", "down 8192 6144\ndown 8448 6272\ndown 8704 6400\nup 8704 6400\n"},
        {"Zorlan_222A_0001", "down 512 384\ndown 576 416\ndown 640 448\nup 640 448\n"},
        {"ZorlanEGalaxUsbHandler",
         "down 512 768\nup 512 768\ndown 2048 1536\ndown 2112 1600\nup 2112 1600\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        ChildProcess p = touchhost({"--emulate", c.plugin});
        EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
        EXPECT_EQ(p.stdoutText(), c.touches);
    }
}

TEST(HidDefaultTouchhost, EveryPluginReplaysARecording)
{
    const struct {
        const char* recording;
        const char* plugin;  // null: the table's choice, named in `chosen`
        const char* chosen;
        bool fast;
        const char* touches;
    } cases[] = {
        {"planar-0596-0511.hid", nullptr, "ZorlanDefaultUsbHandler for 0596:0511", true,
         "down 8192 4096\nup 8192 4096\ndown 12288 8192\ndown 12544 8320\nup 12544 8320\n"},
        // In recorded time: the pause lets the release timer run out.
        {"status-byte-0eef-0001.hid", "ZorlanDefaultUsbHandler1", nullptr, false,
         "down 256 256\ndown 288 272\nup 288 272\ndown 2048 2304\nup 2048 2304\n"},
        {"cybertouch-0eef-0001.hid", nullptr, "ZorlanDefaultUsbHandler2 for 0eef:0001", false,
         "down 256 512\nup 256 512\ndown 2048 1024\ndown 2112 1056\nup 2112 1056\n"},
        {"sharp-702b-04dd-94c5.hid", nullptr, "ZorlanDefaultUsbHandler3 for 04dd:94c5", false,
         "down 8192 12288\ndown 8448 12416\nup 8448 12416\n"},
        {"egalax-0eef-7200.hid", nullptr, "Zorlan_0EEF_7200 for 0eef:7200", true,
         "down 4096 4096\ndown 4352 4224\nup 4352 4224\ndown 16384 12288\nup 16384 12288\n"},
        // An eGalax finger report, decided on its tip switch, through the Ilitek handler.
        {"egalax-0eef-7200.hid", "Zorlan_222A_0001", nullptr, true,
         "down 4096 4096\ndown 4352 4224\nup 4352 4224\ndown 16384 12288\nup 16384 12288\n"},
        {"egalax-0eef-0001-mouse.hid", "ZorlanEGalaxUsbHandler", nullptr, true,
         "down 1024 1280\nup 1024 1280\ndown 1536 1792\ndown 1600 1856\nup 1600 1856\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.recording) + " " + (c.plugin ? c.plugin : "(table)"));
        std::vector<std::string> args = {"--replay", kRecordings + c.recording};
        if (c.plugin)
            args.push_back(c.plugin);
        if (c.fast)
            args.push_back("--fast");
        ChildProcess p = touchhost(args);
        EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
        EXPECT_EQ(p.stdoutText(), c.touches);
        if (c.chosen) {
            EXPECT_EQ(ownLines(p.stderrText()),
                      std::string("touchhost: the touch-driver table names ") + c.chosen +
                          ": plug-in " +
                          std::string(c.chosen).substr(0, std::string(c.chosen).find(' ')) + "\n");
        }
    }
}

}  // namespace
