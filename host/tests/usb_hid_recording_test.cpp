// Recordings in hid-recorder's text format: what is kept, what is skipped, and the one line
// that names what is wrong with a damaged file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "host/usb/HidRecording.h"

namespace {

using host::usb::HidRecording;
using host::usb::parseHidRecording;

// As hid-recorder writes it, with a second device that is not played.
const char kRecording[] =
    "# Elo TouchSystems IntelliTouch 2700\n"
    "D: 0\n"
    "R: 6 05 0d 09 04 a1 01\n"
    "N: Elo TouchSystems, Inc. Elo TouchSystems IntelliTouch 2700\n"
    "P: usb-0000:00:14.0-2/input0\n"
    "I: 3 04e7 0022\n"
    "# ReportID: 0 / X: 1024 / Y: 768\n"
    "E: 000000.000000 8 00 00 00 04 00 03 40 00\r\n"
    "E: 000000.020512 3 00 01 FF\n"
    "D: 1\n"
    "R: 2 05 01\n"
    "I: 3 1234 5678\n"
    "E: 000000.030000 not a report of device 0 at all\n"
    "D: 0\n"
    "E: 000001.250000 1 7f\n";

// The recording holds a second device's section, and only device 0's lines count. The final "D: 0"
// switches back, so the report after it is kept.
TEST(HidRecording, KeepsDevice0sIdsDescriptorAndTimedReports)
{
    HidRecording r;
    std::string error;
    ASSERT_TRUE(parseHidRecording(kRecording, r, &error)) << error;
    // bus is the first field of "I:"; vendor and product are read as hex.
    EXPECT_EQ(r.bus, 3u);
    EXPECT_EQ(r.vendor, 0x04E7);
    EXPECT_EQ(r.product, 0x0022);
    EXPECT_EQ(r.descriptor, (std::vector<uint8_t>{0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01}));
    // Three reports: device 1's line, which is not even a report, is skipped without being parsed.
    ASSERT_EQ(r.reports.size(), 3u);
    EXPECT_EQ(r.reports[0].microseconds, 0u);
    // This line ends in CR LF, and the carriage return must not reach the last byte.
    EXPECT_EQ(r.reports[0].bytes, (std::vector<uint8_t>{0, 0, 0, 4, 0, 3, 0x40, 0}));
    // Timestamps become microseconds: 000000.020512 is 20512 and 000001.250000 is 1250000.
    EXPECT_EQ(r.reports[1].microseconds, 20512u);
    EXPECT_EQ(r.reports[1].bytes, (std::vector<uint8_t>{0x00, 0x01, 0xFF}));
    EXPECT_EQ(r.reports[2].microseconds, 1250000u);
}

TEST(HidRecording, EveryMalformedLineIsNamedByItsNumber)
{
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"I: 3 04e7", "expected 'I: <bus> <vendor> <product>'"},
        {"I: 3 04e7 0022 01", "expected 'I:"},
        {"I: 3 04g7 0022", "expected 'I:"},
        {"I: 3 104e7 0022", "expected 'I:"},
        {"R: 3 05 0d", "report descriptor: announces 3 bytes but holds 2"},
        {"R: x 05", "report descriptor: expected a byte count"},
        {"R: -1 05", "report descriptor: expected a byte count"},
        {"R: 2 05 0dd", "report descriptor: '0dd' is not a hex byte"},
        {"E: 000000.000000 2 01", "report: announces 2 bytes but holds 1"},
        {"E: 000000.000000 1 zz", "report: 'zz' is not a hex byte"},
        {"E: 000000.000000 0", "report: no bytes"},
        {"E: 000000.000000", "report: expected a byte count"},
        {"E: 0.1 1 01", "expected 'E: <seconds>.<microseconds> <length> <bytes...>'"},
        {"E: 1 1 01", "expected 'E:"},
        {"E: .000001 1 01", "expected 'E:"},
        {"E: 1.00000x 1 01", "expected 'E:"},
        {"E:", "expected 'E:"},
        {"D: one", "expected 'D: <device index>'"},
        {"D:", "expected 'D:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("# recorded\nI: 3 04e7 0022\nR: 1 05\n") + c.line +
                                 "\nE: 000000.000000 1 01\n";
        HidRecording r;
        std::string error;
        EXPECT_FALSE(parseHidRecording(text, r, &error));
        EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
        // Past the line prefix, the message only has to contain its reason.
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(HidRecording, ARecordingWithoutIdsOrDescriptorIsRefused)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"R: 1 05\nE: 000000.000000 1 01\n", "no 'I:' line (device ids)"},
        {"I: 3 04e7 0022\nE: 000000.000000 1 01\n", "no 'R:' line (report descriptor)"},
        {"", "no 'I:' line (device ids)"},
        // Another device's ids and descriptor are not device 0's.
        {"D: 1\nI: 3 04e7 0022\nR: 1 05\n", "no 'I:' line (device ids)"},
    };
    // An empty text and ids or a descriptor given only under another device are refused alike. The
    // message has no line prefix, since no single line is at fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HidRecording r;
        std::string error;
        EXPECT_FALSE(parseHidRecording(c.text, r, &error));
        EXPECT_EQ(error, c.error);
    }
}

// readHidRecording names the file in every error: "path:line" for a bad line, "path:" for what the
// whole file lacks or when the file cannot be read.
TEST(HidRecording, AFileIsNamedInItsErrors)
{
    char name[] = "/tmp/usb_hid_recording_test_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string path = name;
    HidRecording r;
    std::string error;

    // Each ofstream truncates the same file, and r and error are reused across the four reads.
    std::ofstream(path) << "I: 3 04e7 0022\nR: 1 05\nE: 000000.000000 1 01\n";
    EXPECT_TRUE(host::usb::readHidRecording(path, r, &error)) << error;
    EXPECT_EQ(r.reports.size(), 1u);

    std::ofstream(path) << "I: 3 04e7 0022\nR: 1 05\nE: 0.0 1 01\n";
    EXPECT_FALSE(host::usb::readHidRecording(path, r, &error));
    EXPECT_EQ(error, path + ":3: expected 'E: <seconds>.<microseconds> <length> <bytes...>'");

    std::ofstream(path) << "I: 3 04e7 0022\n";
    EXPECT_FALSE(host::usb::readHidRecording(path, r, &error));
    EXPECT_EQ(error, path + ": no 'R:' line (report descriptor)");

    // The file is unlinked first, so the last read hits a missing file.
    unlink(name);
    EXPECT_FALSE(host::usb::readHidRecording(path, r, &error));
    EXPECT_EQ(error, path + ": cannot read");
}

}  // namespace
