#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <string>
#include <thread>

#include "contract/ZorlanTouchHandler.h"
#include "serial/MicroTouchCommon/FormatTablet.h"
#include "serial/MicroTouchCommon/MicroTouchIdentity.h"
#include "serial/SerialLine/testing/ScriptedController.h"
#include "sim/testkit/SerialPluginHarness.h"

namespace {

using serial_test::Rule;
using serial_test::ScriptedController;

// What each member writes to its port during set-up, byte for byte and in order, as the
// controller receives it; the bytes are written out by hand. Where the port is reopened at
// 8N1, the framework flushes the new descriptor, and on a pty that discards what the
// controller side had not read yet (a real line sends it before close returns): before the
// reopen only a prefix of the commands may be seen, everything after it must arrive whole.
TEST(MicroTouchSetup, CommandsOnTheWireInOrder)
{
    const std::string before =
        "\x01R\r\x01"
        "AD\r\x01PN81\r";
    const std::string after =
        "\x01"
        "FT\r\x01MS\r\x01PL\r\x01OI\r";
    const struct {
        const char* plugin;
        int carrier;
        bool reopened;
        std::string wire;
    } cases[] = {
        {"MicroTouchHandler", 0, true, before + after},
        {"MicroTouchHandler", TIOCM_CAR, true, before + after},
        {"MicroTouchMT3000Handler", 0, false, before + after},
        {"MicroTouchMT3000Handler", TIOCM_CAR, true, before + after},
        {"SyncMaster173vHandler", 0, false, before + after},
        {"SyncMaster173vHandler", TIOCM_CAR, true, before + after},
        {"MicroTouchPenHandler", 0, false, "\x01R\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + (c.carrier ? " with carrier" : " without carrier"));
        tp::testkit::SerialPluginHarness h(c.plugin, c.carrier);
        ScriptedController controller(h.line(), {Rule{"\x01OI\r", {"\x01Q10123\r"}}});
        auto handler = h.create();
        ASSERT_TRUE(handler);
        // The whole dialogue waits for the identity reply; the pen's reset may still be on
        // its way to the controller.
        const std::string whole = c.reopened ? after : c.wire;
        std::string got = controller.received();
        for (int i = 0; i < 200 && got.size() < whole.size(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            got = controller.received();
        }
        if (!c.reopened) {
            EXPECT_EQ(got, c.wire);
            continue;
        }
        ASSERT_GE(got.size(), after.size()) << got;
        EXPECT_EQ(got.substr(got.size() - after.size()), after);
        const std::string seen = got.substr(0, got.size() - after.size());
        EXPECT_EQ(before.compare(0, seen.size(), seen), 0) << seen;
    }
}

TEST(FormatTablet, DecodesStatusAndCombinesBytesBy256)
{
    const struct {
        unsigned char p[5];
        bool start, touch;
        int first, second;
    } cases[] = {
        {{0xC0, 0x10, 0x01, 0x20, 0x02}, true, true, 272, 544},
        {{0x80, 0x10, 0x01, 0x20, 0x02}, true, false, 272, 544},
        {{0xC0, 0x7F, 0x01, 0x00, 0x00}, true, true, 0x017F, 0},
        {{0x40, 0x00, 0x00, 0x00, 0x00}, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_tablet::startsPacket(c.p), c.start);
        EXPECT_EQ(format_tablet::touching(c.p), c.touch);
        EXPECT_EQ(format_tablet::firstField(c.p), c.first);
        EXPECT_EQ(format_tablet::secondField(c.p), c.second);
    }
    EXPECT_FALSE(format_tablet::touching(nullptr));
    EXPECT_FALSE(format_tablet::startsPacket(nullptr));
}

TEST(MicroTouchIdentity, ModelAndVersionFromReply)
{
    const struct {
        std::string reply;
        bool hasVersion;
        int digits[4];
        const char* model;
    } cases[] = {
        {"\x01Q10123\r", true, {0, 1, 2, 3}, "SMT3 or SMT3R"},
        {"\x01"
         "A39876\r",
         true,
         {9, 8, 7, 6},
         "SMT2, SMT3V or SMT3RV"},
        {"\x01P50100\r", true, {0, 1, 0, 0}, "TouchPen4 or TouchPen4+"},
        {"\x01"
         "A10123\r",
         true,
         {0, 1, 2, 3},
         "Unknown"},
        {"\x01Q10123", true, {0, 1, 2, 3}, "SMT3 or SMT3R"},  // CR not needed
        {"\x01Q1012", false, {}, "SMT3 or SMT3R"},            // last digit missing
        {"\x01", false, {}, "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto id = microtouch::parseIdentity(
            reinterpret_cast<const unsigned char*>(c.reply.data()), c.reply.size());
        EXPECT_STREQ(id.model, c.model);
        ASSERT_EQ(id.hasVersion, c.hasVersion);
        if (c.hasVersion) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(id.digits[i], c.digits[i]);
        }
    }
}

}  // namespace
