// touchhost's screen: range scaling, the plug-ins' raw ranges, the calibration file, and the
// events of the uinput touch screen.

#include "tools/touchhost/Screen.h"

#include <linux/input.h>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using touchhost::Axes;
using touchhost::Calibration;
using touchhost::Range;
using touchhost::scale;

TEST(TouchhostScreen, ScalesLinearlyRoundsAndClamps)
{
    // One value with its source range, target range and expected result. A value at the source
    // minimum maps to the target minimum (100 of 100-200 gives -50), an empty source range passes
    // the value through (300 stays 300), and a one-point target gives that point whatever comes
    // in.
    struct Case {
        int32_t v;
        Range from, to;
        int32_t want;
    } cases[] = {
        {1234, {0, 65535}, {0, 65535}, 1234},  // the same range: unchanged
        {0, {0, 4095}, {0, 799}, 0},          {4095, {0, 4095}, {0, 799}, 799},
        {2048, {0, 4095}, {0, 799}, 400},    // 399.6 rounds up
        {100, {100, 200}, {-50, 50}, -50},   // offsets on both sides
        {-7, {0, 4095}, {0, 799}, 0},        // below the range: its edge
        {70000, {0, 65535}, {0, 479}, 479},  // above it
        {300, {5, 5}, {0, 799}, 300},        // an empty source range maps nothing
        {300, {0, 1000}, {9, 9}, 9},         // onto a single point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " of " << c.from.min << "-" << c.from.max
                                        << " on " << c.to.min << "-" << c.to.max);
        // For example, 2048 of 0-4095 onto 0-799 is 2048 × 799 / 4095 = 399.6, which rounds to
        // 400.
        EXPECT_EQ(scale(c.v, c.from, c.to), c.want);
    }
}

TEST(TouchhostScreen, RawRangesFromTheControllerFormatOrTheReportDescriptor)
{
    Axes a;
    // MicroTouch's range is fixed at 0-4095 whatever the screen size. NextWindow's follows the
    // screen size passed in, here 800 by 480. Elo has no known range, so the call gives false.
    ASSERT_TRUE(touchhost::knownRawRange("MicroTouchSX112PFHandler", 800, 480, a));
    EXPECT_EQ(a.x, (Range{0, 4095}));
    ASSERT_TRUE(touchhost::knownRawRange("NextWindowTouchHandler", 800, 480, a));
    EXPECT_EQ(a.x, (Range{0, 800}));
    EXPECT_EQ(a.y, (Range{0, 480}));
    EXPECT_FALSE(touchhost::knownRawRange("EloTouchHandler", 800, 480, a));

    // A digitizer: X 0-32767 and Y 0-4095 in report 1.
    const uint8_t digitizer[] = {
        0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x42, 0x15, 0x00, 0x25, 0x01, 0x75,
        0x01, 0x95, 0x01, 0x81, 0x02, 0x95, 0x07, 0x81, 0x03, 0x05, 0x01, 0x75, 0x10, 0x95, 0x01,
        0x26, 0xFF, 0x7F, 0x09, 0x30, 0x81, 0x02, 0x26, 0xFF, 0x0F, 0x09, 0x31, 0x81, 0x02, 0xC0};
    // When the plug-in has no known range, the X and Y limits are read from the HID report
    // descriptor.
    ASSERT_TRUE(touchhost::descriptorRange(digitizer, sizeof digitizer, a));
    EXPECT_EQ(a.x, (Range{0, 32767}));
    EXPECT_EQ(a.y, (Range{0, 4095}));
    // A vendor-defined report says nothing about coordinates.
    const uint8_t vendor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF,
                              0x00, 0x75, 0x08, 0x95, 0x08, 0x09, 0x01, 0x81, 0x02, 0xC0};
    // A descriptor with no coordinate fields gives false, and so does no descriptor at all.
    EXPECT_FALSE(touchhost::descriptorRange(vendor, sizeof vendor, a));
    EXPECT_FALSE(touchhost::descriptorRange(nullptr, 0, a));
}

TEST(TouchhostScreen, ACalibrationFileReadsBackAsWritten)
{
    Calibration c;
    c.width = 800;
    c.height = 480;
    // 1.0 / 3 has no short decimal form, so it checks that the text keeps enough digits to read
    // back bit for bit.
    const double t[6] = {0.19533, -0.0001, -115.25, 1.0 / 3, 0.25, 7};
    std::copy(t, t + 6, c.transform);
    c.screen[0] = GfPoint(80, 48);
    c.raw[0] = GfPoint(1000, 1200);
    c.screen[2] = GfPoint(400, 432);
    // A negative raw value and 65535 check that points keep their sign and full size through the
    // text.
    c.raw[2] = GfPoint(-5, 65535);
    const std::string text = touchhost::formatCalibration(c);
    Calibration back;
    std::string error;
    // A comment line and a blank line ahead of the text must be skipped by the parser.
    ASSERT_TRUE(touchhost::parseCalibration("# made by hand\n\n" + text, back, error)) << error;
    EXPECT_EQ(back.width, 800u);
    EXPECT_EQ(back.height, 480u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.transform[i], c.transform[i]) << i;  // exactly
    // The shortest text that reads back the same.
    EXPECT_NE(text.find("transform 0.19533 -0.0001 -115.25 0.333"), std::string::npos) << text;
    // Whole numbers are written without a decimal part, and the transform line ends there.
    EXPECT_NE(text.find(" 0.25 7\n"), std::string::npos) << text;
    // Point 1 is never set and must read back equal to its default.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.screen[i], c.screen[i]);
        EXPECT_EQ(back.raw[i], c.raw[i]);
    }
}

TEST(TouchhostScreen, AFaultyCalibrationFileIsNamedByLine)
{
    const std::string head = "touchhost-calibration 1\nresolution 800 480\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 0: empty"},
        {"calibration 1\n", "line 1: not a touchhost calibration"},
        {"touchhost-calibration 2\n", "line 1: calibration format 2 is not known here"},
        {"touchhost-calibration 1\nresolution 0 480\n", "line 2: resolution needs"},
        {head + "transform 1 0 0 0 1\n", "line 3: transform needs six numbers"},
        {head + "transform 1 0 0 0 1 nan\n", "line 3: transform needs six numbers"},
        {head + "transform 1 0 0 0 1 0 9\n", "line 3: unexpected '9' at the end"},
        {head + "scale 2\n", "line 3: unknown line 'scale'"},
        {head + "point 1 2 3 4\npoint 1 2 3 4\npoint 1 2 3 4\npoint 1 2 3 4\n",
         "line 6: more than three points"},
        {head + "point 1 2 3\n", "line 3: point needs"},
        {head, "no transform line"},
        {"touchhost-calibration 1\ntransform 1 0 0 0 1 0\n", "no resolution line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Calibration parsed;
        std::string error;
        EXPECT_FALSE(touchhost::parseCalibration(c.first, parsed, error));
        // rfind at position 0 tests that the error starts with the expected text; the error may go
        // on past it.
        EXPECT_EQ(error.rfind(c.second, 0), 0u) << error;
    }
}

// Keeps every event that TouchEvents writes, in order, so the test can compare whole frames.
struct Recorder : touchhost::EventWriter {
    std::vector<std::tuple<int, int, int>> events;
    void event(uint16_t type, uint16_t code, int32_t value) override
    {
        events.emplace_back(type, code, value);
    }
};

// A first touch sends BTN_TOUCH 1 ahead of its coordinates, a move sends only the coordinates, and
// an end sends the coordinates then BTN_TOUCH 0; each report closes with SYN_REPORT.
TEST(TouchhostScreen, EveryTouchReportIsOneFrameOfEvents)
{
    Recorder r;
    touchhost::TouchEvents touches(r);
    touches.report(false, GfPoint(1, 1));  // an end with nothing touched: nothing
    touches.report(true, GfPoint(10, 20));
    touches.report(true, GfPoint(11, 21));
    touches.report(false, GfPoint(11, 21));
    touches.report(false, GfPoint(11, 21));  // ended already
    const std::vector<std::tuple<int, int, int>> want = {
        {EV_KEY, BTN_TOUCH, 1},  {EV_ABS, ABS_X, 10},     {EV_ABS, ABS_Y, 20},
        {EV_SYN, SYN_REPORT, 0}, {EV_ABS, ABS_X, 11},     {EV_ABS, ABS_Y, 21},
        {EV_SYN, SYN_REPORT, 0}, {EV_ABS, ABS_X, 11},     {EV_ABS, ABS_Y, 21},
        {EV_KEY, BTN_TOUCH, 0},  {EV_SYN, SYN_REPORT, 0},
    };
    EXPECT_EQ(r.events, want);
}

}  // namespace
