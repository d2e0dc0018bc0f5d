// Hierarchical log channels.
#include "mx/mxLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects every message the test printers receive, in call order. SetUp empties it, so each test
// sees only its own output.
std::vector<std::string> g_printed;

// Each test printer puts its own tag before the message, so the expected vectors show which
// printer ran and in what order.
void printerA(const char* message) { g_printed.push_back(std::string("A:") + message); }
void printerB(const char* message) { g_printed.push_back(std::string("B:") + message); }

// The fixture resets the whole channel registry before and after each test, so channels, levels
// and printers made by one test never reach another.
class Log : public testing::Test {
protected:
    void SetUp() override
    {
        mxLogReset();
        g_printed.clear();
    }
    // The reset after each test as well leaves no channel behind for later tests in the same
    // process.
    void TearDown() override { mxLogReset(); }

    // Logs one message at every level, "1" (fatal) to "5" (debug).
    static void logAllLevels(MxLogger* channel)
    {
        fatal(channel, "%d", 1);
        error(channel, "%d", 2);
        warn(channel, "%d", 3);
        info(channel, "%d", 4);
        debug(channel, "%d", 5);
    }
};

// The first lookup of any name makes both that channel and the root named "". A new channel starts
// at the root's info level with no printers, so its output goes to standard output.
TEST_F(Log, FirstChannelCreatesTheRootAndPrintsToStandardOutput)
{
    MxLogger* mem = mxLogGetLogger("comps.mxMem");
    ASSERT_NE(mem, nullptr);
    MxLogger* root = getLogger("");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, mem);
    // A null name finds the same root as the empty name.
    EXPECT_EQ(getLogger(nullptr), root);
    EXPECT_EQ(mxLogGetLevel(root), MX_LOG_INFO);
    EXPECT_EQ(mxLogGetLevel(mem), MX_LOG_INFO);
    EXPECT_EQ(mem->printers, nullptr);
    EXPECT_STREQ(mem->name, "comps.mxMem");
    EXPECT_EQ(mxLogGetLogger("comps.mxMem"), mem) << "found, not created again";

    testing::internal::CaptureStdout();
    info(mem, "heap %s", "ready");
    // Debug is above the info level, so only the info line reaches the captured output.
    debug(mem, "hidden");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "heap ready\n");
}

// One row of the level table: the level given to the channel and the exact text logAllLevels must
// then print.
struct LevelCase {
    int channelLevel;
    const char* printed;
};

// Lets gtest name a failing row by its level instead of dumping the raw bytes of the struct.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "channel level " << c.channelLevel; }

class LogLevels : public Log, public testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevels, ChannelPassesMessagesAtOrBelowItsLevel)
{
    MxLogger* channel = mxLogGetLogger("levels");
    ASSERT_NE(channel, nullptr);
    mxLogSetLevel(channel, GetParam().channelLevel);
    testing::internal::CaptureStdout();
    logAllLevels(channel);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().printed);
}

// Levels of 0 or less silence everything, and levels above 5 act like 5. For example, level 3
// passes fatal, error and warn and prints "1\n2\n3\n".
INSTANTIATE_TEST_SUITE_P(Cases, LogLevels,
                         testing::Values(LevelCase{-1, ""}, LevelCase{0, ""}, LevelCase{1, "1\n"},
                                         LevelCase{3, "1\n2\n3\n"}, LevelCase{4, "1\n2\n3\n4\n"},
                                         LevelCase{5, "1\n2\n3\n4\n5\n"},
                                         LevelCase{9, "1\n2\n3\n4\n5\n"}));

TEST_F(Log, PrintersHaveLevelsOfTheirOwnAndReplaceStandardOutput)
{
    MxLogger* channel = mxLogGetLogger("printers");
    mxLogSetLevel(channel, MX_LOG_DEBUG);
    // Each new printer goes to the front of the channel's list, so with A added before B every
    // message reaches B first, then A.
    mxLogAddPrinter(channel, "A", printerA);
    mxLogAddPrinter(channel, "B", printerB);
    EXPECT_EQ(mxLogGetPrinterLevel(channel, "A"), MX_LOG_DEBUG);
    // A printer starts at debug. With A limited to error it sees only messages 1 and 2, while B
    // sees all five, which gives B:1 A:1 B:2 A:2 B:3 B:4 B:5.
    mxLogSetPrinterLevel(channel, "A", MX_LOG_ERROR);
    EXPECT_EQ(mxLogGetPrinterLevel(channel, "A"), MX_LOG_ERROR);
    EXPECT_EQ(mxLogGetPrinterLevel(channel, "B"), MX_LOG_DEBUG);
    // An unknown printer name reads back as -1.
    EXPECT_EQ(mxLogGetPrinterLevel(channel, "C"), -1);

    testing::internal::CaptureStdout();
    logAllLevels(channel);
    // Once a channel has any printer, nothing goes to standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_printed,
              (std::vector<std::string>{"B:1", "A:1", "B:2", "A:2", "B:3", "B:4", "B:5"}));
}

TEST_F(Log, ChildInheritsLevelFormatterAndPrintersInReverseAtLevelFive)
{
    MxLogger* parent = mxLogGetLogger("ui");
    mxLogSetLevel(parent, 2);
    mxLogSetFormatter(parent, "%t %m");
    mxLogAddPrinter(parent, "A", printerA);
    mxLogAddPrinter(parent, "B", printerB);  // the parent's list: B, A
    // Both printers are limited to fatal on the parent, so the test can see that the child's
    // copies start again at debug.
    mxLogSetPrinterLevel(parent, "A", 1);
    mxLogSetPrinterLevel(parent, "B", 1);

    // The parent is the nearest channel that already exists when the name is cut at its dots.
    // "ui.keys" was never made, so "ui" is the parent.
    MxLogger* child = mxLogGetLogger("ui.keys.left");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(getLogger("ui.keys"), nullptr) << "no intermediate channel is made";
    EXPECT_EQ(getParent("ui.keys.left"), parent);
    EXPECT_EQ(mxLogGetLevel(child), 2);
    EXPECT_STREQ(mxLogGetFormatter(child), "%t %m");
    // The child copies the parent's printers, but each copy starts at level 5 (debug), not at the
    // level the parent's printer has.
    EXPECT_EQ(mxLogGetPrinterLevel(child, "A"), MX_LOG_DEBUG);
    EXPECT_EQ(mxLogGetPrinterLevel(child, "B"), MX_LOG_DEBUG);

    error(child, "e");
    // Copying walks the parent's list B, A and puts each at the front, so the child's order is
    // reversed to A, B. Error (2) passes the child's inherited level 2.
    EXPECT_EQ(g_printed, (std::vector<std::string>{"A:e", "B:e"}));

    // Later changes to the parent are not seen by the child.
    mxLogSetLevel(parent, 0);
    EXPECT_EQ(mxLogGetLevel(child), 2);
}

// A dotted name with no existing ancestor, a name without dots, the empty name and null all
// resolve to the root as parent.
TEST_F(Log, AncestorOfANameWithOnlyTheRootIsTheRoot)
{
    MxLogger* root = getLogger("");
    EXPECT_EQ(getParent("a.b.c"), root);
    EXPECT_EQ(getParent("plain"), root);
    EXPECT_EQ(getParent(""), root);
    EXPECT_EQ(getParent(nullptr), root);
    mxLogSetLevel(root, 1);
    // A new channel copies its ancestor's level when it is made, so the root's level 1 shows in
    // "a.b.c", which is created afterwards.
    EXPECT_EQ(mxLogGetLevel(mxLogGetLogger("a.b.c")), 1);
}

TEST_F(Log, SetLevelByNameChangesOnlyThatExactName)
{
    mxLogGetLogger("comps");
    mxLogGetLogger("comps.mxMem");
    // Only the whole name matches. "comps.mx" is a prefix of "comps.mxMem" but changes nothing,
    // and an unknown or null name is ignored.
    mxLogSetLevelByName("comps.mx", 1);
    mxLogSetLevelByName("nobody", 1);
    mxLogSetLevelByName(nullptr, 1);
    testing::internal::CaptureStdout();
    mxLogList();
    // mxLogList prints one line per channel, newest first, with the name in quotes and the numeric
    // level.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " - 'comps.mxMem' level = 4\n - 'comps' level = 4\n - '' level = 4\n");
    mxLogSetLevelByName("comps", 2);
    EXPECT_EQ(mxLogGetLevel(getLogger("comps")), 2);
    // The child's level was copied when it was made, so setting "comps" afterwards leaves
    // "comps.mxMem" at 4.
    EXPECT_EQ(mxLogGetLevel(getLogger("comps.mxMem")), 4);
}

TEST_F(Log, ListShowsEveryChannelNewestFirstWithNamesCutAtTwenty)
{
    mxLogGetLogger("comps.mxMem");
    testing::internal::CaptureStdout();
    mxLogList();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " - 'comps.mxMem' level = 4\n - '' level = 4\n");

    // The list shows only the first twenty characters of this name, "a.very.long.channel.".
    mxLogGetLogger("a.very.long.channel.name");
    testing::internal::CaptureStdout();
    mxLogList();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " - 'a.very.long.channel.' level = 4\n - 'comps.mxMem' level = 4\n - '' level = 4\n");
}

TEST_F(Log, LongTextsAreCutAt255Characters)
{
    // At 300 characters the name is cut to 255 when it is stored.
    const std::string longName(300, 'n');
    MxLogger* channel = mxLogGetLogger(longName.c_str());
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(std::string(channel->name), longName.substr(0, 255));
    // Lookup compares the full given name with the stored, cut name, so the 300-character name is
    // not found while its 255-character prefix is.
    EXPECT_EQ(getLogger(longName.c_str()), nullptr) << "names are compared in full";
    EXPECT_EQ(getLogger(longName.substr(0, 255).c_str()), channel);

    mxLogSetFormatter(channel, std::string(400, 'f').c_str());
    EXPECT_EQ(std::string(mxLogGetFormatter(channel)), std::string(255, 'f'));

    // Printer names, formatters and formatted messages are cut at 255 too, so 1000 'm's reach the
    // printer as 255.
    mxLogAddPrinter(channel, std::string(300, 'p').c_str(), printerA);
    EXPECT_EQ(mxLogGetPrinterLevel(channel, std::string(255, 'p').c_str()), MX_LOG_DEBUG);
    info(channel, "%s", std::string(1000, 'm').c_str());
    ASSERT_EQ(g_printed.size(), 1u);
    EXPECT_EQ(g_printed[0], "A:" + std::string(255, 'm'));
}

TEST_F(Log, NullChannelsAndArgumentsAreIgnored)
{
    mxLogAddPrinter(nullptr, "A", printerA);
    mxLogSetLevel(nullptr, 3);
    EXPECT_EQ(mxLogGetLevel(nullptr), -1);
    EXPECT_EQ(mxLogGetPrinterLevel(nullptr, "A"), -1);
    mxLogSetPrinterLevel(nullptr, "A", 1);
    EXPECT_EQ(mxLogGetFormatter(nullptr), nullptr);
    mxLogSetFormatter(nullptr, "x");
    logAllLevels(nullptr);

    MxLogger* channel = mxLogGetLogger("nulls");
    mxLogAddPrinter(channel, "none", nullptr);  // a printer that cannot print is not added
    // A printer added with a null name answers to the empty name, while a lookup with a null name
    // gives -1.
    mxLogAddPrinter(channel, nullptr, printerA);
    EXPECT_EQ(mxLogGetPrinterLevel(channel, ""), MX_LOG_DEBUG);
    EXPECT_EQ(mxLogGetPrinterLevel(channel, nullptr), -1);
    // A null formatter leaves an empty one.
    mxLogSetFormatter(channel, nullptr);
    EXPECT_STREQ(mxLogGetFormatter(channel), "");
    // A null format prints nothing, so only "ok" reaches printer A.
    info(channel, nullptr);
    info(channel, "ok");
    EXPECT_EQ(g_printed, (std::vector<std::string>{"A:ok"}));
    EXPECT_EQ(mxLogGetLogger(nullptr), getLogger(""));
}

// The channel the echo printer logs back into. The test sets it before the printer can run.
MxLogger* g_echoChannel = nullptr;
void echoPrinter(const char* message)
{
    g_printed.push_back(message);
    // It logs again only for the first message, so there is just one nested call. That nested info
    // on the same channel runs while the outer call is still printing, and the test expects it to
    // finish.
    if (g_printed.size() == 1)
        info(g_echoChannel, "again");
}

TEST_F(Log, APrinterMayLogToItsOwnChannel)
{
    g_echoChannel = mxLogGetLogger("echo");
    mxLogAddPrinter(g_echoChannel, "echo", echoPrinter);
    info(g_echoChannel, "first");
    EXPECT_EQ(g_printed, (std::vector<std::string>{"first", "again"}));
}

TEST_F(Log, ResetForgetsEveryChannelAndStartsAgainFromANewRoot)
{
    MxLogger* old = mxLogGetLogger("comps.mxMem");
    mxLogAddPrinter(old, "A", printerA);
    mxLogSetLevel(getLogger(""), 1);
    // After the reset even the root is gone, so mxLogList prints nothing, and a channel made
    // afterwards gets the default level and no printers rather than the old root level 1 or
    // printer A.
    mxLogReset();
    testing::internal::CaptureStdout();
    mxLogList();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(getLogger("comps.mxMem"), nullptr);
    MxLogger* fresh = mxLogGetLogger("comps.mxMem");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(mxLogGetLevel(fresh), MX_LOG_INFO);
    EXPECT_EQ(fresh->printers, nullptr);
}

}  // namespace
