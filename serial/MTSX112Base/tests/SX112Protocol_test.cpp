/*
 * Checks SX112Protocol.h on its own: framing of a one-letter, a two-letter and the longest allowed
 * command, and the status bits and 12-bit coordinates of reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "serial/MTSX112Base/SX112Protocol.h"

namespace {

TEST(SX112Protocol, CommandsOfEveryLengthAreFramedWhole)
{
    EXPECT_EQ(sx112::frameCommand("R"), "\x01R\r");
    EXPECT_EQ(sx112::frameCommand("PF"), "\x01PF\r");
    const std::string longest(sx112::kMaxNameLength, 'Z');  // SOH + 16 letters + CR
    EXPECT_EQ(sx112::frameCommand(longest.c_str()), "\x01" + longest + "\r");
}

TEST(SX112Protocol, ReportFields)
{
    const unsigned char touch[] = {0xC0, 0x50, 0x12, 0x60, 0x34};
    EXPECT_TRUE(sx112::startsPacket(touch));
    EXPECT_TRUE(sx112::touching(touch));
    // 0x12 * 16 + (0x50 >> 4) = 0x125.
    EXPECT_EQ(sx112::x(touch), 0x125);
    EXPECT_EQ(sx112::y(touch), 0x346);
    const unsigned char corner[] = {0x80, 0xF0, 0xFF, 0x00, 0x00};
    EXPECT_FALSE(sx112::touching(corner));
    // 0xFF * 16 + 0xF = 4095, the 12-bit maximum.
    EXPECT_EQ(sx112::x(corner), 4095);
    EXPECT_EQ(sx112::y(corner), 0);
}

}  // namespace
