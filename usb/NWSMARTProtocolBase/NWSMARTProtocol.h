#pragma once
// The NextWindow/SMART touch protocol as the protocol 6 and 7 firmwares speak it over USB.
//
// Touch report (as many bytes as the device reports; the positions are the handler's
// defaults, kept in members so that a firmware with another layout needs only other values):
//
//   byte   0          1                 2    3    4    5    6
//          report id  bit 0: touching   -    X lo X hi Y lo Y hi
//
// Touch mode: a class SET_REPORT of feature report 2, which the controller echoes
//
//   bmRequestType 0x21  bRequest 0x09  wValue 0x0302  wIndex 0  wLength 3
//   data 02 02 <mode>   mode 0x33 (protocol 6) or 0x00 (protocol 7)

#include <stdint.h>
#include <string.h>

namespace nwsmart {

enum : uint16_t {
    kTouchByte = 1,
    kXLowByte = 3,
    kXHighByte = 4,
    kYLowByte = 5,
    kYHighByte = 6,
};
constexpr uint8_t kTouchMask = 0x01;

enum : uint8_t {
    kTouchModeRequestType = 0x21,  // host to device, class, interface
    kSetReport = 0x09,
    kProtocol6Mode = 0x33,
    kProtocol7Mode = 0x00,
};
enum : uint16_t {
    kTouchModeValue = 0x0302,  // feature report, id 2
    kTouchModeLength = 3,
};

// The data of the touch-mode request, which is also the echo expected back.
inline void touchModeData(uint8_t mode, uint8_t (&data)[kTouchModeLength])
{
    data[0] = 0x02;
    data[1] = 0x02;
    data[2] = mode;
}

inline bool echoes(const uint8_t (&reply)[kTouchModeLength], uint8_t mode)
{
    uint8_t expected[kTouchModeLength];
    touchModeData(mode, expected);
    return memcmp(reply, expected, kTouchModeLength) == 0;
}

}  // namespace nwsmart
