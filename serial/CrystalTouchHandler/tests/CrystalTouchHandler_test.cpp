/*
 * Checks the Crystal handler through the shared conformance and fixed-frame suites, then its
 * diagnostics: one constructor line and one position line per frame.
 */
#include "serial/FixedFrameCommon/testing/FixedFrameHandlerTests.h"
#include "sim/testkit/SerialConformance.h"

using tp::testkit::SerialConformance;
TP_SERIAL_CONFORMANCE(CrystalTouchHandler);

namespace fixed_frame_tests {

// Seventeen bytes: status in byte 5, X little-endian in bytes 7-8, Y in bytes 9-10.
Bytes frame(std::uint8_t status)
{
    // Every byte except status (5) and the coordinates (7-10) is 0xFF, so only those fields can
    // change the result; X is 0x1234, Y 0x5678.
    return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, status, 0xFF, 0x34, 0x12,
            0x78, 0x56, 0xFF, 0xFF, 0xFF, 0xFF,   0xFF, 0xFF};
}

// Statuses 0x01 and 0x00 report a touch, 0x02 and 0x81 a lift, all at the same point; each frame
// gives readData 1, and the trailing 0 comes after the hang-up.
TP_FIXED_FRAME_HANDLER_TESTS(CrystalTouchHandler, B115200, true,
                             {"StatusZeroAndOneTouchOthersDoNot",
                              join({frame(0x01), frame(0x00), frame(0x02), frame(0x81)}),
                              {{true, 0x1234, 0x5678},
                               {true, 0x1234, 0x5678},
                               {false, 0x1234, 0x5678},
                               {false, 0x1234, 0x5678}},
                              {1, 1, 1, 1, 0}},
                             cutAtHangUp(frame(0x01), 16));

TEST(CrystalTouchHandler, LogsItsConstructionAndEveryPosition)
{
    tp::testkit::LogCapture log;
    tp::testkit::SerialPluginHarness h("CrystalTouchHandler");
    auto handler = h.create();
    ASSERT_TRUE(handler);
    // Diagnostic level 1 is captured as "Info".
    EXPECT_EQ(log.levelOf("CrystalTouchHandler Constructor called"), "Info");
    tp::testkit::ReaderThread reader(*handler, &h.line());
    h.line().send(join({frame(0x02), frame(0x01)}));
    ASSERT_TRUE(h.finish(reader));
    // A lifted frame is logged too, so two frames give two identical position lines.
    EXPECT_EQ(log.count("x = 1234, y = 5678"), 2u);
    EXPECT_EQ(log.levelOf("x = 1234, y = 5678"), "Info");
}

}  // namespace fixed_frame_tests
