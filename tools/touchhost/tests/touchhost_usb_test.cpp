// touchhost with USB plug-ins, as a person runs it: the real program (under qemu-user in the
// cross build), the plug-ins, driver table and map of the build, emulated controllers and
// hid-recorder recordings, and the emulated PC on the pass-through port.

#include "sim/testkit/ChildProcess.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using tp::testkit::ChildProcess;
using namespace std::chrono_literals;

// Starting a program under qemu-user takes a while; these bound waits, they are not timings.
constexpr auto kEnd = 40000ms;

// The path is fixed at compile time from the source tree, so the test reads the checked-in
// recording wherever the build runs.
const std::string kEloRecording =
    TP_SOURCE_DIR "/tools/touchhost/tests/recordings/elo-intellitouch-2700.hid";
// What the recording's stroke prints: every touch report, one release per touch.
const char kEloTouches[] =
    "down 1024 768\ndown 1152 832\ndown 1152 832\nup 1152 832\ndown 2048 1536\nup 2048 1536\n";

// Starts the built touchhost with the given arguments; each test then waits on the child and
// inspects its captured standard output and error.
ChildProcess touchhost(const std::vector<std::string>& args)
{
    return ChildProcess::start(tp::testkit::builtProgram("touchhost"), args);
}

// std::getline drops the final newline, so "a\nb\n" gives {"a", "b"} with no empty last entry, and
// empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// touchhost's own lines on standard error (the Logger writes there as well).
std::vector<std::string> ownLines(const std::string& err)
{
    std::vector<std::string> own;
    // rfind anchored at position 0 is a starts-with test: it only matches the prefix at the very
    // beginning, so Logger lines in between are left out.
    for (const std::string& l : lines(err))
        if (l.rfind("touchhost: ", 0) == 0)
            own.push_back(l);
    return own;
}

// True when stat succeeds, for any kind of file, including a directory.
bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A uniquely named file under /tmp holding the given text, removed again when the object goes out
// of scope, so runs don't see each other's files.
class TempFile {
public:
    TempFile(const std::string& text, const char* suffix)
    {
        std::string name = "/tmp/touchhost_usb_test_XXXXXX";
        name += suffix;
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back('\0');
        // mkstemps keeps the last strlen(suffix) characters and replaces the six X before them;
        // the descriptor is closed at once because the content is written through ofstream below.
        const int fd = mkstemps(buffer.data(), static_cast<int>(strlen(suffix)));
        if (fd >= 0)
            close(fd);
        m_path = buffer.data();
        // With empty text the file exists but is empty, which the calibration test relies on so
        // touchhost can write into it.
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~TempFile() { unlink(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A recording of one eight-byte IntelliTouch-layout device with these ids.
std::string recording(const char* ids, const std::vector<std::string>& events)
{
    std::string text =
        "R: 47 05 0d 09 04 a1 01 75 08 95 02 81 03 05 01 15 00 26 ff 0f 75 10 95 01 09 30 81 "
        "02 09 31 81 02 05 0d 09 30 26 ff 00 75 08 81 02 95 01 81 03 c0\n"
        "I: 3 " +
        std::string(ids) + "\n";
    for (const std::string& e : events)
        text += "E: " + e + "\n";
    return text;
}

TEST(TouchhostUsb, EveryUsbEmulatorPlaysItsStrokeThroughItsPlugin)
{
    const struct {
        const char* plugin;
        const char* touches;
    } cases[] = {
        {"EloIntelliTouchDefaultUsbHandler",
         "down 1024 768\ndown 1152 832\ndown 1280 896\nup 1280 896\n"},
        // The report of id 0 in the stroke is not decoded.
        {"ZorlanIRTouchHandler", "down 4660 2048\ndown 4864 2112\nup 4864 2112\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        // Without --pc or --replay, the plug-in's own emulator plays its stroke, and only the
        // decoded touch lines reach standard output.
        ChildProcess p = touchhost({"--emulate", c.plugin});
        EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
        EXPECT_EQ(p.stdoutText(), c.touches);
    }
}

TEST(TouchhostUsb, ListsEmulatorsByKind)
{
    std::vector<std::string> listed[3];
    const char* kinds[] = {"--list-emulators", "--list-emulators=serial", "--list-emulators=usb"};
    for (int i = 0; i < 3; ++i) {
        ChildProcess p = touchhost({kinds[i]});
        ASSERT_EQ(p.wait(kEnd), 0) << p.stderrText();
        listed[i] = lines(p.stdoutText());
    }
    const std::set<std::string> all(listed[0].begin(), listed[0].end());
    const std::set<std::string> serial(listed[1].begin(), listed[1].end());
    const std::set<std::string> usb(listed[2].begin(), listed[2].end());
    EXPECT_TRUE(usb.count("EloIntelliTouchDefaultUsbHandler"));
    EXPECT_TRUE(usb.count("ZorlanIRTouchHandler"));
    EXPECT_TRUE(serial.count("EloTouchHandler"));
    // Equal total size together with the union check shows that the serial and USB lists never
    // share a name and together make up the whole unfiltered list.
    EXPECT_EQ(serial.size() + usb.size(), all.size());
    std::set<std::string> both = serial;
    both.insert(usb.begin(), usb.end());
    EXPECT_EQ(both, all);
}

TEST(TouchhostUsb, ReplayLetsTheTableChooseAndPrintsTheTouchLines)
{
    const struct {
        std::vector<std::string> options;
        const char* touches;
    } cases[] = {
        {{}, kEloTouches},
        // Every decision: the first release and the repeated one too.
        {{"--all"},
         "up 1024 768\ndown 1024 768\ndown 1152 832\ndown 1152 832\nup 1152 832\nup 1152 832\n"
         "down 2048 1536\nup 2048 1536\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        // --fast makes the replay ignore the recording's timestamps, so the test does not wait out
        // the real stroke.
        std::vector<std::string> args = {"--fast", "--replay", kEloRecording};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ChildProcess p = touchhost(args);
        EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
        EXPECT_EQ(p.stdoutText(), c.touches);
        // Standard error must hold exactly one touchhost line, naming the table's choice, whether
        // or not --all is given.
        EXPECT_EQ(ownLines(p.stderrText()),
                  std::vector<std::string>{
                      "touchhost: the touch-driver table names "
                      "ZorlanEloIntelliTouchDefaultUsbHandler for 04e7:0022: plug-in "
                      "EloIntelliTouchDefaultUsbHandler"})
            << p.stderrText();
    }
}

// --calibrate: the three targets of an 800x480 screen, tapped at five times their position,
// make the calibration file; --calibration maps the recording's touches through it.
TEST(TouchhostUsb, CalibrateWritesTheFileThatCalibrationApplies)
{
    // Builds one eight-byte event: x low then high byte, y low then high byte, and pressure 0x40
    // while down or 0 on release; for example x 3600 is 0x0e10, written "10 0e".
    auto tap = [](const char* at, int x, int y, bool down) {
        char e[80];
        snprintf(e, sizeof e, "%s 8 00 00 %02x %02x %02x %02x %02x 00", at, x & 0xFF, x >> 8,
                 y & 0xFF, y >> 8, down ? 0x40 : 0);
        return std::string(e);
    };
    // Each target from the expected printout (80 48, 720 240, 400 432) is tapped at five times its
    // position, for example 80 48 at raw 400 240, so every axis scales by one fifth.
    const std::vector<std::string> taps = {
        tap("000000.000000", 400, 240, true),   tap("000000.010000", 400, 240, false),
        tap("000000.020000", 3600, 1200, true), tap("000000.030000", 3600, 1200, false),
        tap("000000.040000", 2000, 2160, true), tap("000000.050000", 2000, 2160, false)};
    // Created empty outside the inner scope so it outlives the --calibrate run; only the recording
    // is deleted when that scope ends.
    TempFile calibration("", ".cal");
    {
        TempFile file(recording("04e7 0022", taps), ".hid");
        ChildProcess p = touchhost({"--fast", "--calibrate", "--calibration", calibration.path(),
                                    "--resolution", "800x480", "--replay", file.path()});
        EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
        EXPECT_EQ(p.stdoutText(),
                  "calibrate: touch each target and lift, in turn, on the 800x480 screen:\n"
                  "calibrate: target 1 at 80 48\ncalibrate: target 2 at 720 240\n"
                  "calibrate: target 3 at 400 432\n"
                  "calibrate: target 1 touched at raw 400 240\n"
                  "calibrate: target 2 touched at raw 3600 1200\n"
                  "calibrate: target 3 touched at raw 2000 2160\n"
                  "calibrate: written to " +
                      calibration.path() + "\n");
    }
    std::ifstream in(calibration.path());
    std::stringstream text;
    text << in.rdbuf();
    // The factor 0.2 is 80/400 on x and 48/240 on y, with no offset, and the three target and raw
    // pairs are listed after the transform line.
    EXPECT_EQ(text.str(),
              "touchhost-calibration 1\nresolution 800 480\ntransform 0.2 0 0 0 0.2 0\n"
              "point 80 48 400 240\npoint 720 240 3600 1200\npoint 400 432 2000 2160\n");

    // A fifth of the raw position, rounded.
    ChildProcess p =
        touchhost({"--fast", "--calibration", calibration.path(), "--replay", kEloRecording});
    EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
    // Each raw value is multiplied by 0.2 and rounded: 1024 gives 204.8, so 205; 768 gives 153.6,
    // so 154; 1536 gives 307.2, so 307.
    EXPECT_EQ(p.stdoutText(),
              "down 1024 768 -> 205 154\ndown 1152 832 -> 230 166\n"
              "down 1152 832 -> 230 166\nup 1152 832 -> 230 166\n"
              "down 2048 1536 -> 410 307\nup 2048 1536 -> 410 307\n");

    // Two taps are not a calibration; a damaged file is named.
    TempFile two(recording("04e7 0022", {taps[0], taps[1], taps[2], taps[3]}), ".hid");
    // Only the first two targets get a press and release, so the device ends early and the run
    // exits with status 1, with the explanation as touchhost's last line.
    ChildProcess short_ = touchhost(
        {"--fast", "--calibrate", "--calibration", calibration.path(), "--replay", two.path()});
    EXPECT_EQ(short_.wait(kEnd), 1);
    EXPECT_EQ(ownLines(short_.stderrText()).back(),
              "touchhost: the device ended after 2 of the calibration's three touches");
    TempFile damaged("touchhost-calibration 1\nresolution 800 480\ntransform 1 0\n", ".cal");
    ChildProcess bad =
        touchhost({"--fast", "--calibration", damaged.path(), "--replay", kEloRecording});
    EXPECT_EQ(bad.wait(kEnd), 1);
    EXPECT_EQ(ownLines(bad.stderrText()),
              std::vector<std::string>{"touchhost: " + damaged.path() +
                                       ":3: transform needs six numbers"});
}

TEST(TouchhostUsb, ReplayOfADeviceNotInTheTableFallsBackToTheDefaultDriver)
{
    // Ids 1234:5678 are in no table row, so touchhost has to fall back to the default driver.
    TempFile file(recording("1234 5678", {"000000.000000 8 00 00 00 04 00 03 40 00",
                                          "000000.010000 8 00 00 00 04 00 03 00 00"}),
                  ".hid");
    ChildProcess p = touchhost({"--fast", "--replay", file.path()});
    const int status = p.wait(kEnd);
    const std::vector<std::string> own = ownLines(p.stderrText());
    ASSERT_EQ(own.size(), 1u) << p.stderrText();
    // The expected outcome depends on whether the default plug-in has been built; both branches
    // require exactly one touchhost line.
    if (exists(TP_PLUGIN_DIR "/ZorlanDefaultUsbHandler.so")) {
        EXPECT_EQ(status, 0) << p.stderrText();
        EXPECT_NE(own[0].find("names ZorlanDefaultUsbHandler for 1234:5678"), std::string::npos)
            << own[0];
        return;
    }
    // Not built (yet): one clear line, and no success.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(own[0].rfind("touchhost: 1234:5678 is not in the touch-driver table; default "
                           "driver ZorlanDefaultUsbHandler: cannot load plug-in "
                           "ZorlanDefaultUsbHandler",
                           0),
              0u)
        << own[0];
    // The message must be the last line on standard error, after anything the Logger printed.
    EXPECT_EQ(lines(p.stderrText()).back(), own[0]) << "the error is the last word";
    EXPECT_EQ(p.stdoutText(), "");
}

TEST(TouchhostUsb, ReplayKeepsTheRecordingsTimingUnlessFast)
{
    // Events at 0, 0.3 and 0.6 s; bytes "00 04" give x 1024, "80 04" give 1152 and "00 03" give y
    // 768; pressure 0 in the last event gives the release.
    TempFile file(recording("04e7 0022", {"000000.000000 8 00 00 00 04 00 03 40 00",
                                          "000000.300000 8 00 00 80 04 00 03 40 00",
                                          "000000.600000 8 00 00 80 04 00 03 00 00"}),
                  ".hid");
    const auto start = std::chrono::steady_clock::now();
    ChildProcess p = touchhost({"--replay", file.path()});
    EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
    // Without --fast the run must last at least the recording's 0.6 s span; only a lower bound is
    // checked, because starting under qemu-user adds time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
    EXPECT_EQ(p.stdoutText(), "down 1024 768\ndown 1152 768\nup 1152 768\n");
}

TEST(TouchhostUsb, FailsWithOneClearLine)
{
    TempFile malformed(recording("04e7 0022", {"000000.000000 8 00 00 00 04 00 03 40 00",
                                               "000000.010000 8 00 00 00 04 00 03"}),
                       ".hid");
    TempFile noDescriptor("I: 3 04e7 0022\nE: 000000.000000 1 00\n", ".hid");
    TempFile badScript("# vendor\nc0 01 0000 0000 0004\n80 06 01000 0000 0012\n", ".pc");
    // In this table, status 2 goes with malformed input and conflicting options, and status 1 with
    // unreadable files and a plug-in of the wrong kind.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string error;  // how the one line starts, after "touchhost: "
    } cases[] = {
        {{"--replay", malformed.path()},
         2,
         malformed.path() + ":4: report: announces 8 bytes but holds 6"},
        {{"--replay", noDescriptor.path(), "--fast"},
         2,
         noDescriptor.path() + ": no 'R:' line (report descriptor)"},
        {{"--replay", "/nonexistent/elo.hid"}, 1, "cannot read /nonexistent/elo.hid"},
        {{"--replay", kEloRecording, "EloTouchHandler"},
         1,
         "plug-in EloTouchHandler is not a USB plug-in"},
        {{"--emulate", "--pc-script", badScript.path(), "EloIntelliTouchDefaultUsbHandler"},
         2,
         badScript.path() + ":3: '01000' is not a hex field of at most 4 digits"},
        {{"--emulate", "--pc-script", "/nonexistent/pc", "ZorlanIRTouchHandler"},
         1,
         "cannot read /nonexistent/pc"},
        {{"EloIntelliTouchDefaultUsbHandler", "/dev/null"},
         1,
         "EloIntelliTouchDefaultUsbHandler is a USB plug-in"},
        {{"--replay", kEloRecording, "--emulate", "EloIntelliTouchDefaultUsbHandler"},
         2,
         "--replay and --emulate exclude each other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ChildProcess p = touchhost(c.args);
        EXPECT_EQ(p.wait(kEnd), c.status) << p.stderrText();
        const std::vector<std::string> own = ownLines(p.stderrText());
        ASSERT_EQ(own.size(), 1u) << p.stderrText();
        // Only the start of the line is compared, so the message may carry more detail after the
        // expected text.
        EXPECT_EQ(own[0].rfind("touchhost: " + c.error, 0), 0u) << own[0];
        EXPECT_EQ(lines(p.stderrText()).back(), own[0]);
        EXPECT_EQ(p.stdoutText(), "");
    }
}

// What a PC's HID driver asks at enumeration, and how the panel answers.
std::string enumeration(const std::string& device, const std::string& configuration,
                        const std::string& report)
{
    // Two hex digits per byte, so the lengths are in bytes: the 68-digit Elo configuration gives
    // 34, printed as 0022.
    const size_t length = configuration.size() / 2, reportLength = report.size() / 2;
    char total[24], reportSize[24];
    snprintf(total, sizeof total, "%04zx", length);
    snprintf(reportSize, sizeof reportSize, "%04zx", reportLength);
    // The PC first asks for nine configuration bytes, answered by the first 18 hex digits, and
    // then for the full length taken from that answer.
    return "pc 80 06 0100 0000 0012 -> ack " + device + " (host)\n" +
           "pc 80 06 0200 0000 0009 -> ack " + configuration.substr(0, 18) + " (host)\n" +
           "pc 80 06 0200 0000 " + total + " -> ack " + configuration + " (host)\n" +
           "pc 81 06 2200 0000 " + reportSize + " -> ack " + report + " (host)\n" +
           "pc 21 0a 0000 0000 0000 -> ack (device)\n";
}

const std::string kEloDevice = "1201000200000040e7042200160101020301";
const std::string kEloConfiguration =
    "09022200010100a032090400000103000000092111010001222f0007058103080001";
const std::string kEloReport =
    "050d0904a1017508950281030501150026ff0f751095010930810209318102050d093026ff0075088102950181"
    "03c0";

TEST(TouchhostUsb, ThePcEnumeratesTheDeviceAndSeesForwardedReports)
{
    const struct {
        const char* plugin;
        std::string transcript;
    } cases[] = {
        {"EloIntelliTouchDefaultUsbHandler",
         enumeration(kEloDevice, kEloConfiguration, kEloReport) +
             "pc report 0000000400034000\ndown 1024 768\n"
             "pc report 0000800440034800\ndown 1152 832\n"
             "pc report 0000000580035000\ndown 1280 896\n"
             "pc report 0000000580030000\nup 1280 896\n"},
        // IRTouch forwards only outside thin pass-through mode, which it starts in.
        {"ZorlanIRTouchHandler",
         enumeration("120110010000000815660100000101020001",
                     "09022200010100a03209040000010300000009211101000122280007058103080001",
                     "050d0904a10185010600ff0901150026ff00750895018102050126ff7f751009308102093181"
                     "02c0") +
             "down 4660 2048\ndown 4864 2112\nup 4864 2112\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        // --pc makes the emulated PC enumerate the device first; --forward lets reports the
        // plug-in forwards show up as "pc report" lines before the touch they belong to.
        ChildProcess p = touchhost({"--emulate", "--pc", "--forward", c.plugin});
        EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
        EXPECT_EQ(p.stdoutText(), c.transcript);
    }
}

// A string descriptor in hex, as the PC line shows it.
std::string stringHex(const std::string& text)
{
    char head[24];
    // The length byte is 2 plus 2 per character, followed by type 03; each character is a
    // little-endian UTF-16 unit. For example, "Elo" gives 0803 45006c006f00.
    snprintf(head, sizeof head, "%02zx03", 2 + 2 * text.size());
    std::string hex = head;
    for (char ch : text) {
        char two[16];
        snprintf(two, sizeof two, "%02x00", static_cast<unsigned char>(ch));
        hex += two;
    }
    return hex;
}

TEST(TouchhostUsb, APcScriptPlaysAfterEnumeration)
{
    // The '#' text and the blank line are skipped; bytes after the five request fields are the
    // data sent, as in the 12 34 line.
    TempFile script(
        "# the PC's own requests, after enumeration\n"
        "80 06 0302 0409 00ff   # the product string: the host answers\n"
        "80 06 0309 0409 00ff   # no string 9: the host stalls\n"
        "c0 01 0000 0000 0004   # a vendor request the IntelliTouch stalls\n"
        "40 02 0000 0000 0002 12 34  # and one it stalls with data\n"
        "\n"
        "21 0a 0000 0000 0000   # SET_IDLE again: the device takes it\n",
        ".pc");
    ChildProcess p =
        touchhost({"--emulate", "--pc-script", script.path(), "EloIntelliTouchDefaultUsbHandler"});
    EXPECT_EQ(p.wait(kEnd), 0) << p.stderrText();
    // The script's requests are answered after the standard enumeration and before the stroke's
    // touch lines.
    EXPECT_EQ(p.stdoutText(), enumeration(kEloDevice, kEloConfiguration, kEloReport) +
                                  "pc 80 06 0302 0409 00ff -> ack " +
                                  stringHex("Elo TouchSystems IntelliTouch 2700") + " (host)\n" +
                                  "pc 80 06 0309 0409 00ff -> stall (host)\n"
                                  "pc c0 01 0000 0000 0004 -> stall (device)\n"
                                  "pc 40 02 0000 0000 0002 -> stall (device)\n"
                                  "pc 21 0a 0000 0000 0000 -> ack (device)\n"
                                  "down 1024 768\ndown 1152 832\ndown 1280 896\nup 1280 896\n");
}

TEST(TouchhostUsb, HelpShowsTheUsbOptions)
{
    ChildProcess p = touchhost({"--help"});
    ASSERT_EQ(p.wait(kEnd), 0);
    const std::string help = p.stdoutText();
    // "--pc " keeps its trailing space so that it cannot be matched by "--pc-script" alone.
    for (const char* option :
         {"--replay FILE [PLUGIN]", "--fast", "--pc ", "--pc-script FILE", "--forward", "--all",
          "--list-emulators[=serial|usb]", "pc report HEX"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
