// The example plug-in: what the host relies on of any serial handler, and its packets.
#include <gtest/gtest.h>

#include "../SdkExampleProtocol.h"
#include "sim/testkit/SerialConformance.h"

using tp::testkit::SerialConformance;
// Runs the shared conformance checks that the host expects of any serial handler on
// SdkExampleHandler.
TP_SERIAL_CONFORMANCE(SdkExampleHandler, tp::testkit::Op::inSync);

namespace {

TEST(SdkExampleProtocol, PacketsDecode)
{
    // Each row gives five bytes and the expected decode: 81 34 12 56 04 reads as a touching start
    // with X 0x1234 and Y 0x0456, and the last row shows that touching tests bit 0 even without
    // bit 7.
    const struct {
        unsigned char p[5];
        bool start, down;
        int x, y;
    } cases[] = {
        {{0x81, 0x34, 0x12, 0x56, 0x04}, true, true, 0x1234, 0x0456},
        {{0x80, 0x64, 0x00, 0xC8, 0x00}, true, false, 100, 200},
        {{0x01, 0x00, 0x00, 0x00, 0x00}, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sdk_example::startsPacket(c.p), c.start);
        EXPECT_EQ(sdk_example::touching(c.p), c.down);
        EXPECT_EQ(sdk_example::x(c.p), c.x);
        EXPECT_EQ(sdk_example::y(c.p), c.y);
    }
}

}  // namespace
