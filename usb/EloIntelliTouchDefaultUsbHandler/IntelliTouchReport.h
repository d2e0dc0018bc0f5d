#pragma once
// The Elo IntelliTouch USB report: eight bytes, decoded by position.
//
//   byte   0    1    2    3    4    5    6         7
//          -    -    X lo X hi Y lo Y hi pressure  -
//
// A pressure other than 0 is a touch. Coordinates are raw controller units, little-endian.

#include <stdint.h>

namespace intellitouch {

constexpr uint32_t kReportSize = 8;

constexpr bool touching(const unsigned char* r) { return r[6] != 0; }
constexpr int x(const unsigned char* r) { return r[2] | r[3] << 8; }
constexpr int y(const unsigned char* r) { return r[4] | r[5] << 8; }
constexpr int pressure(const unsigned char* r) { return r[6]; }

}  // namespace intellitouch
