#pragma once
// The fixed input-report layouts of the SMART HID touch controllers, one row per handler, and
// the pen-mode request that switches them to their touch reports. Offsets count from the
// report id, byte 0 of the report as read.
//
//   ZorlanSmartHandler, build A (ID350/ID370, 8-byte reports, id 2)
//     byte   0    1    2    3    4           5    6    7
//            2    -    X    -    touch bits  Y    -    -       touch: byte 4 & 0x4C
//
//   ZorlanSmartHandler, build B (ID422w, wide reports, id 2)
//     byte   0    1         2    3    4    5    6    7
//            2    contact   X lo X hi Y lo Y hi -    tip       touch: byte 1 != 0, byte 7 == 1
//
//   ZorlanSmartHandlerID250 (8-byte reports, id 2)
//     byte   0    1         2    3    4    5    6    7
//            2    state     X    -    -    Y    -    -         touch: byte 1 == 0xE8
//
//   ZorlanSmartPodiumHandler (64-byte reports, id 1)
//     byte   0    1         2    3    4    5    6
//            1    state     -    X lo X hi Y lo Y hi           touch: byte 1 == 7
//
// An 8-bit coordinate is spread over the 16-bit range by multiplying it by 257 (0xFF becomes
// 0xFFFF), so every layout reports 0-65535.
//
// Pen mode: a class SET_REPORT of feature report 2 with the data 02 02
//
//     bmRequestType 0x21  bRequest 0x09  wValue 0x0302  wIndex 0  wLength 2  data 02 02

#include <stdint.h>

namespace smart {

// One condition on one byte of a report.
struct ByteTest {
    enum Kind : uint8_t {
        Always,   // no condition
        AnyBit,   // (byte & operand) != 0
        NonZero,  // byte != 0
        Equals,   // byte == operand
    };
    Kind kind;
    uint8_t offset;
    uint8_t operand;
};

// A coordinate: one byte spread over 16 bits, or two bytes little-endian.
struct Coordinate {
    enum Width : uint8_t { Byte = 1, Word = 2 };  // bytes it takes
    uint8_t offset;
    Width width;
};

struct Layout {
    uint8_t touchReportId;  // reports of other ids are not decoded
    ByteTest touch[2];      // touching when both hold
    Coordinate x, y;
};

// clang-format off
constexpr Layout kBuildA = {2, {{ByteTest::AnyBit, 4, 0x4C}, {ByteTest::Always, 0, 0}},
                            {2, Coordinate::Byte}, {5, Coordinate::Byte}};
constexpr Layout kBuildB = {2, {{ByteTest::NonZero, 1, 0}, {ByteTest::Equals, 7, 1}},
                            {2, Coordinate::Word}, {4, Coordinate::Word}};
constexpr Layout kID250 = {2, {{ByteTest::Equals, 1, 0xE8}, {ByteTest::Always, 0, 0}},
                           {2, Coordinate::Byte}, {5, Coordinate::Byte}};
constexpr Layout kPodium = {1, {{ByteTest::Equals, 1, 7}, {ByteTest::Always, 0, 0}},
                            {3, Coordinate::Word}, {5, Coordinate::Word}};
// clang-format on

constexpr bool holds(const ByteTest& t, const unsigned char* r)
{
    switch (t.kind) {
    case ByteTest::Always:
        return true;
    case ByteTest::AnyBit:
        return (r[t.offset] & t.operand) != 0;
    case ByteTest::NonZero:
        return r[t.offset] != 0;
    case ByteTest::Equals:
        return r[t.offset] == t.operand;
    }
    return false;
}

constexpr int value(const Coordinate& c, const unsigned char* r)
{
    return c.width == Coordinate::Byte ? r[c.offset] * 257 : r[c.offset] | r[c.offset + 1] << 8;
}

constexpr int lastByte(const Coordinate& c) { return c.offset + c.width - 1; }

constexpr int max(int a, int b) { return a > b ? a : b; }

// Bytes a report must hold for the layout to decode it.
constexpr int decodedBytes(const Layout& l)
{
    return 1 + max(max(l.touch[0].offset, l.touch[1].offset), max(lastByte(l.x), lastByte(l.y)));
}

constexpr bool touching(const Layout& l, const unsigned char* r)
{
    return holds(l.touch[0], r) && holds(l.touch[1], r);
}
constexpr int x(const Layout& l, const unsigned char* r) { return value(l.x, r); }
constexpr int y(const Layout& l, const unsigned char* r) { return value(l.y, r); }

// A report the layout decodes: its touch report id, and long enough.
constexpr bool decodes(const Layout& l, const unsigned char* r, int32_t length)
{
    return length >= decodedBytes(l) && r[0] == l.touchReportId;
}

// The pen-mode request.
enum : uint8_t {
    kPenModeRequestType = 0x21,  // host to device, class, interface
    kSetReport = 0x09,
};
enum : uint16_t {
    kPenModeValue = 0x0302,  // feature report, id 2
    kPenModeLength = 2,
};
constexpr uint8_t kPenModeData[kPenModeLength] = {0x02, 0x02};

}  // namespace smart
