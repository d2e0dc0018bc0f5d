// Zytronics through a pty and the real plug-in: the initialisation command, the settings
// file made at start-up and applied thirty seconds later (on the test's clock), reports, and
// touchhost run on a scripted controller.
//
// The plug-in's settings file, "/opt/touch/calfile", is a scratch file in a temporary folder
// (the test kit redirects the fixed path).

#include "contract/ZorlanTouchHandler.h"
#include "host/TimerService.h"
#include "serial/ZytronicsTouchHandler/ZytronicsProtocol.h"
#include "sim/testkit/ChildProcess.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/RedirectedPath.h"
#include "sim/testkit/SerialConformance.h"
#include "sim/testkit/SerialPluginHarness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using tp::testkit::SerialConformance;
// The shared serial conformance tests for this plug-in. They also run inside the SettingsFolder
// environment below.
TP_SERIAL_CONFORMANCE(ZytronicsTouchHandler);

namespace {

using tp::sim::Bytes;
using namespace std::chrono_literals;

// These are written out rather than taken from zytronics::kInitCommand, so the tests check the
// bytes themselves.
const Bytes kInit = {0xCA, 0xC9, 0xD2, 0xC9};

// Set once by SettingsFolder::SetUp before any test runs.
std::string g_folder;
// The scratch file that the plug-in's fixed settings path is redirected to.
std::string g_settings;

// Every test of this program, the conformance suite's too, keeps its settings file in a
// folder of its own.
struct SettingsFolder : ::testing::Environment {
    void SetUp() override
    {
        // mkdtemp replaces the six Xs in place, so the name must be a writable array.
        char name[] = "/tmp/zytronics-test-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        g_folder = name;
        g_settings = g_folder + "/calfile";
        // The redirection lives as long as the environment and so covers every test of the
        // program.
        m_redirect =
            std::make_unique<tp::testkit::RedirectedPath>(zytronics::kSettingsPath, g_settings);
    }
    void TearDown() override
    {
        // The redirection is dropped before cleanup. The file is removed before the folder,
        // because rmdir only removes an empty folder.
        m_redirect.reset();
        std::remove(g_settings.c_str());
        ::rmdir(g_folder.c_str());
    }

private:
    std::unique_ptr<tp::testkit::RedirectedPath> m_redirect;
};
// gtest takes ownership of the environment and runs its SetUp before the first test and its
// TearDown after the last.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new SettingsFolder);

// A temporary ofstream truncates the file and writes `text` with no newline added. It closes at
// the end of the statement, before the plug-in opens the file.
void writeSettings(const std::string& text) { std::ofstream(g_settings, std::ios::trunc) << text; }

std::string readSettings()
{
    std::ifstream in(g_settings);
    std::ostringstream text;
    // Streaming rdbuf copies the file byte for byte, keeping the white space and newlines that >>
    // would skip.
    text << in.rdbuf();
    return text.str();
}

class Zytronics : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with no settings file, so the constructor creates the default one
        // unless the test writes its own first.
        std::remove(g_settings.c_str());
        // Manual timers fire only on advance(), so the thirty-second delay is crossed without
        // waiting. TearDown restores normal timers.
        timers().setManual(true);
    }
    void TearDown() override { timers().setManual(false); }
    static host::TimerService& timers() { return host::TimerService::instance(); }
};

TEST(ZytronicsSettings, ParsedAsTwoHexadecimalNumbers)
{
    const struct {
        const char* text;
        bool parsed;
        int glass, sensitivity;
    } cases[] = {
        {"e7 75", true, 0xE7, 0x75},
        {"  E8\n\t0x80 trailing words", true, 0xE8, 0x80},
        {"e9 175", true, 0xE9, 0x175},
        {"e8", false, 0, 0},
        {"", false, 0, 0},
        {"zz 80", false, 0, 0},
        {"e8 zz", false, 0, 0},
        {"1ffffffff 80", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from -1, -1 shows that a failed parse leaves both fields untouched.
        zytronics::Settings s{-1, -1};
        EXPECT_EQ(zytronics::parseSettings(c.text, s), c.parsed);
        EXPECT_EQ(s.glassType, c.parsed ? c.glass : -1);
        EXPECT_EQ(s.sensitivity, c.parsed ? c.sensitivity : -1);
    }
    EXPECT_EQ(zytronics::formatSettings({0xE7, 0x75}), "e7 75");
}

TEST_F(Zytronics, ConstructionInitialisesTheControllerAndMakesTheDefaultFile)
{
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h("ZytronicsTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    EXPECT_EQ(h.line().receiveExactly(4, 2000ms), kInit);
    // Nothing follows the four bytes, so no settings are sent at construction.
    EXPECT_TRUE(h.line().drain(20ms).empty());
    EXPECT_EQ(readSettings(), "e7 75");
    EXPECT_EQ(log.levelOf("ZytronicsTouchHandler Constructor called"), "Info");
    EXPECT_EQ(log.levelOf("buf data array = ca "), "Diag");
    EXPECT_EQ(log.levelOf("initialize device similar to PC"), "Diag");
    EXPECT_EQ(log.levelOf("file not found, create it fptr = "), "Diag");
    EXPECT_TRUE(handler->isTimerRunning(zytronics::kSettingsTimer));
    termios tio{};
    ASSERT_EQ(tcgetattr(handler->descriptor(), &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B9600));
}

TEST_F(Zytronics, AnExistingFileIsLeftAsItIs)
{
    writeSettings("e8 80\n");
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h("ZytronicsTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    EXPECT_EQ(h.line().receiveExactly(4, 2000ms), kInit);
    EXPECT_EQ(readSettings(), "e8 80\n");
    EXPECT_EQ(log.levelOf("file already present, don't overwrite it fptr = "), "Diag");
    // This checks that the creation path was not taken, as well as that the content is intact.
    EXPECT_FALSE(log.contains("file not found"));
}

TEST_F(Zytronics, FileSettingsThatDifferAreSentThirtySecondsOn)
{
    const struct {
        const char* name;
        const char* file;  // null: no file (the default one is made); "-": removed after start-up
        Bytes sent;
        const char* logged;
    } cases[] = {
        {"DefaultFile", nullptr, {}, nullptr},
        {"BothDiffer", "e8 80", {0xE8, 0x80}, nullptr},
        {"BothOutOfRange", "f0 97", {}, nullptr},
        {"OnlyTheLowByteOfASensitivityIsSent", "e7 175", {0x75}, nullptr},
        {"GlassTypeAlone", "e9 75\n", {0xE9}, nullptr},
        {"PrefixedAndSpaced", " E9\t0x69\n", {0xE9, 0x69}, nullptr},
        {"OneNumber", "e8", {}, "does not hold two numbers"},
        {"Empty", "", {}, "does not hold two numbers"},
        {"NotNumbers", "glass sensitivity", {}, "does not hold two numbers"},
        {"TooLarge", "1ffffffff 80", {}, "does not hold two numbers"},
        {"FileGone", "-", {}, "file read open failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's SetUp runs once for the whole loop, so each case removes the file itself.
        std::remove(g_settings.c_str());
        if (c.file && std::string(c.file) != "-")
            writeSettings(c.file);
        tp::testkit::LogCapture log;
        tp::testkit::SerialPluginHarness h("ZytronicsTouchHandler");
        auto handler = h.create();
        ASSERT_TRUE(handler);
        ASSERT_EQ(h.line().receiveExactly(4, 2000ms), kInit);
        // Removing the file after construction lets the constructor create the default, then makes
        // timerDone's fopen fail.
        if (c.file && std::string(c.file) == "-")
            std::remove(g_settings.c_str());
        // One millisecond short of the delay, nothing may be sent; the last millisecond fires the
        // timer.
        timers().advance(zytronics::kSettingsDelayMs - 1);
        EXPECT_TRUE(h.line().drain(20ms).empty()) << "sent before thirty seconds";
        timers().advance(1);
        // For "e7 175", the glass type matches the default E7, but 0x175 differs from 0x75 and
        // sends its low byte, so only 75 arrives.
        EXPECT_EQ(h.line().drain(50ms), c.sent);
        if (c.logged) {
            EXPECT_EQ(log.levelOf(c.logged), "Diag");
        }
        // Ten more delays that send nothing show that the file is applied only once.
        timers().advance(10 * zytronics::kSettingsDelayMs);
        EXPECT_TRUE(h.line().drain(20ms).empty()) << "the file is applied once";
    }
}

TEST_F(Zytronics, OtherTimersDoNothing)
{
    writeSettings("e8 80");
    tp::testkit::SerialPluginHarness h("ZytronicsTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    h.line().receiveExactly(4, 2000ms);
    // timerDone returns at once for any other id, so nothing is written even though the file
    // differs from the defaults.
    handler->timerDone(zytronics::kSettingsTimer + 1);
    handler->timerDone(0);
    EXPECT_TRUE(h.line().drain(20ms).empty());
}

TEST_F(Zytronics, FailedSettingWritesAreLoggedAndNotRetried)
{
    writeSettings("e8 80");
    tp::testkit::SerialPluginHarness h("ZytronicsTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    h.line().receiveExactly(4, 2000ms);
    h.line().hangUp();  // writes to the port fail from now on
    // The capture starts after the hang-up, so only the timer's log lines are seen.
    tp::testkit::LogCapture log;
    timers().advance(zytronics::kSettingsDelayMs);
    EXPECT_EQ(log.levelOf("write glass type to device failed "), "Diag");
    EXPECT_EQ(log.levelOf("failed to write sensitivity data to device"), "Diag");
    log.clear();
    timers().advance(10 * zytronics::kSettingsDelayMs);
    // The log stays empty because the assumed settings were recorded despite the failed writes, so
    // nothing is retried.
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(Zytronics, ReportsGiveTheirTouchState)
{
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h("ZytronicsTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    h.line().receiveExactly(4, 2000ms);
    tp::testkit::ReaderThread reader(*handler);
    // 7F 7F gives 127 + 127 * 128 = 16383. Status 81 is neither C0 nor 80, so it is reported as
    // not touching at 1, 2.
    h.line().send({0xC0, 0x10, 0x02, 0x20, 0x03,    // touching at 272, 416
                   0xC0, 0x7F, 0x7F, 0x00, 0x00,    // 16383, 0
                   0x80, 0x10, 0x02, 0x20, 0x03,    // lifted
                   0x81, 0x01, 0x00, 0x02, 0x00});  // no such status: not touching
    ASSERT_TRUE(h.finish(reader));
    auto reports = h.sink().reports();
    ASSERT_EQ(reports.size(), 4u);
    const struct {
        bool down;
        GfPoint raw;
    } expected[] = {{true, {272, 416}}, {true, {16383, 0}}, {false, {272, 416}}, {false, {1, 2}}};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].down, expected[i].down) << i;
        EXPECT_EQ(reports[i].raw, expected[i].raw) << i;
    }
    EXPECT_EQ(log.levelOf("default case, data[0] = 81"), "Info");
}

TEST_F(Zytronics, DestructionStopsTheSettingsTimer)
{
    writeSettings("e8 80");
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h("ZytronicsTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    h.line().receiveExactly(4, 2000ms);
    const std::size_t running = timers().pending();
    handler.reset();
    // Exactly one pending timer fewer shows that destruction stopped the settings timer.
    EXPECT_EQ(timers().pending(), running - 1);
    EXPECT_EQ(log.levelOf("destructor for Zytronics"), "Diag");
    timers().advance(zytronics::kSettingsDelayMs);
    EXPECT_TRUE(h.line().drain(20ms).empty());
}

TEST_F(Zytronics, AFileThatCannotBeReadIsNotOverwritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    writeSettings("e9 80");
    // Mode 0 makes the read open fail. Exclusive creation then fails too because the file exists,
    // so its content survives.
    ASSERT_EQ(::chmod(g_settings.c_str(), 0), 0);
    tp::testkit::SerialPluginHarness h("ZytronicsTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    h.line().receiveExactly(4, 2000ms);
    ::chmod(g_settings.c_str(), 0600);
    EXPECT_EQ(readSettings(), "e9 80");
}

// touchhost as a person runs it, with an independent controller script on a pty.
TEST(ZytronicsTouchhost, PrintsTheTouchesOfAScript)
{
    tp::sim::PtyLine line;
    auto p = tp::testkit::ChildProcess::start(tp::testkit::builtProgram("touchhost"),
                                              {"ZytronicsTouchHandler", line.slavePath()});
    // The long timeouts leave room for the child process to start and load the plug-in.
    EXPECT_EQ(line.receiveExactly(4, 20000ms), kInit) << p.stderrText();
    line.send(
        {0xC0, 0x10, 0x02, 0x20, 0x03, 0xC0, 0x11, 0x02, 0x21, 0x03, 0x80, 0x11, 0x02, 0x21, 0x03});
    EXPECT_TRUE(line.waitConsumed(20000ms));
    // The hang-up comes after every byte is consumed; it ends touchhost, which must exit with 0.
    line.hangUp();
    EXPECT_EQ(p.wait(20000ms), 0) << p.stderrText();
    // The two C0 reports print as down and the 80 report prints as up at its own coordinates, 17 +
    // 2 * 128 = 273 and 33 + 3 * 128 = 417.
    EXPECT_EQ(p.stdoutText(), "down 272 416\ndown 273 417\nup 273 417\n");
}

// The emulated controller's stroke, as touchhost prints it.
TEST(ZytronicsTouchhost, TheEmulatedControllerPlaysItsStroke)
{
    auto p = tp::testkit::ChildProcess::start(tp::testkit::builtProgram("touchhost"),
                                              {"--emulate", "ZytronicsTouchHandler"});
    EXPECT_EQ(p.wait(40000ms), 0) << p.stderrText();
    // The emulator's four points: three touching, then a lift at the last position.
    EXPECT_EQ(p.stdoutText(), "down 1000 1200\ndown 1100 1300\ndown 1200 1400\nup 1200 1400\n");
}

}  // namespace
