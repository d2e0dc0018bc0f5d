#pragma once
// The IRTouch infrared frame's report (as many bytes as the device reports; six decoded):
//
//   byte   0          1        2    3    4    5
//          report id  status   X lo X hi Y lo Y hi
//
// Reports with id 0 carry no touch. Status 0x81 and 0x82 are touching, 0x84 released;
// coordinates are raw frame units, little-endian.

#include <stdint.h>

namespace irtouch {

constexpr int kDecodedBytes = 6;

enum Status : uint8_t {
    kTouching = 0x81,
    kTouchingToo = 0x82,
    kReleased = 0x84,
};

constexpr bool carriesTouch(const unsigned char* r) { return r[0] != 0; }
constexpr uint8_t status(const unsigned char* r) { return r[1]; }
constexpr int x(const unsigned char* r) { return r[2] | r[3] << 8; }
constexpr int y(const unsigned char* r) { return r[4] | r[5] << 8; }

}  // namespace irtouch
