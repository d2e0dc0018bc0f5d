#pragma once
// Wacom pen displays whose pen is the panel's touch: the pen reports of the two families and
// the feature reports that put a tablet into the mode these decoders expect.
//
// Cintiq pen report (10 bytes):
//
//   byte   0          1        2          3         4          5         6        9
//          report id  status   X 16-9     X 8-1     Y 16-9     Y 8-1     pressed  X 0, Y 0
//
//   Report id 2. Status bit 6 (0x40) set: the report carries a position; only the statuses
//   0xE0 (pen on or near the screen) and 0x80 (pen leaving) are decoded. Byte 6 non-zero:
//   pressed. X = byte2 * 512 + byte3 * 2 + byte9 bit 1; Y = byte4 * 512 + byte5 * 2 + byte9
//   bit 0 (17 bits each). A report without a position keeps the last one.
//
// DTU pen report (read 10 bytes at a time, 8 decoded):
//
//   byte   0          1              2    3    4    5    6    7
//          report id  pen switches   X lo X hi Y lo Y hi  -    pressed
//
//   Report id 2; touching when a pen switch (bits 0-1 of byte 1) is set and byte 7 is not 0.
//
// Pen mode: three HID SET_REPORT requests (class, to interface 1) of a feature report, sent one
// second apart when the tablet is bound. Feature report 2 is set twice to mode 2; feature
// report 8 carries five bytes of which the tablet's protocol gives the first two (0x02 0x02):
// the other three are sent as 0x00, as a request block built from zero leaves them.

#include <stdint.h>

namespace wacom {

enum : uint32_t { kReportSize = 10 };

enum : uint8_t {
    kPenReportId = 2,
    kSetReportType = 0x21,  // host to device, class, interface
    kSetReport = 9,         // HID SET_REPORT
};

enum : uint16_t { kPenModeInterface = 1 };

// The wait before the second and the third pen-mode request.
constexpr int kPenModeWaitMs = 1000;

struct PenModeRequest {
    const char* name;  // logged before it is sent
    uint16_t wValue;   // feature report (3 << 8) and its id
    uint16_t wLength;
    uint8_t data[5];
};

constexpr PenModeRequest kPenMode = {"setPenMode", 0x0302, 2, {0x02, 0x02}};
constexpr PenModeRequest kPenMode1 = {"setPenMode1", 0x0302, 2, {0x02, 0x02}};
constexpr PenModeRequest kPenMode2 = {"setPendMode QZ", 0x0308, 5, {0x02, 0x02, 0x00, 0x00, 0x00}};

namespace cintiq {

enum : uint8_t {
    kCarriesPosition = 0x40,
    kPenNear = 0xE0,
    kPenLeaving = 0x80,
};

// Whether the reader hands the report to the decoder: a whole pen report of a decoded status.
constexpr bool decoded(const unsigned char* r, long length)
{
    return length >= static_cast<long>(kReportSize) && r[0] == kPenReportId &&
           (r[1] == kPenNear || r[1] == kPenLeaving);
}
constexpr bool carriesPosition(const unsigned char* r) { return (r[1] & kCarriesPosition) != 0; }
constexpr bool touchDown(const unsigned char* r) { return carriesPosition(r) && r[6] != 0; }
constexpr int x(const unsigned char* r) { return r[2] * 512 + r[3] * 2 + ((r[9] >> 1) & 1); }
constexpr int y(const unsigned char* r) { return r[4] * 512 + r[5] * 2 + (r[9] & 1); }

}  // namespace cintiq

namespace dtu {

enum : long { kDecodedBytes = 8 };

constexpr bool decoded(const unsigned char* r, long length)
{
    return length >= kDecodedBytes && r[0] == kPenReportId;
}
constexpr bool touchDown(const unsigned char* r) { return (r[1] & 0x03) != 0 && r[7] != 0; }
constexpr int x(const unsigned char* r) { return r[2] | r[3] << 8; }
constexpr int y(const unsigned char* r) { return r[4] | r[5] << 8; }

}  // namespace dtu

}  // namespace wacom
