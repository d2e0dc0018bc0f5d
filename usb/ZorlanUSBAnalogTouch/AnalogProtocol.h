#pragma once
// EZScreen/DWAV analog-resistive controllers: the controller's report, and the small vendor
// protocol a PC's touch software speaks to the controller the panel presents.
//
// Controller report (read 16 bytes at a time; the first five decoded):
//
//   byte   0                1            2           3            4
//          1 . . . . . . T  . . . . Y10-7 . Y6-0      . . . . X10-7 . X6-0
//
//   Bit 7 of byte 0 marks a report (others are ignored); bit 0 (T) is touching. X and Y are
//   11 bits, 0 to 2047. A lone byte 0x81 is taken as a release.
//
// PC request: a vendor control request with bRequest 0 whose data stage is a packet
//
//   byte   0      1   2        3
//          0x0A   -   command  -
//
// answered with a response packet written to the PC on the port's data descriptor:
// 0x0A, the count of the bytes that follow, then those bytes.
//
//   "A" diagnostic           0A 01 41
//   "D" firmware version     0A 05 "D2.1B"
//   "E", "F" controller type 0A 08 <the command> "QVT2012"
//   "C"                      no response
//   anything else            no response
//
// A request that is not such a packet is answered with the diagnostic response. Responses go
// out in writes of at most five bytes.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace analog {

enum : size_t {
    kReadBytes = 16,
    kDecodedBytes = 5,
    kRequestBytes = 32,  // of a PC request kept; only bytes 0 and 2 are looked at
    kMaxResponse = 10,
    kWritePiece = 5,
};

enum : uint8_t {
    kReportMark = 0x80,
    kTouching = 0x01,
    kLoneTouch = 0x81,  // a report of this one byte is a release
    kRelease = 0x80,
    kVendorBit = 0x40,  // bmRequestType bit 6
    kPacketRequest = 0,
    kPacketStart = 0x0A,
    kDiagnostic = 'A',
    kUnknown43 = 'C',
    kFirmware = 'D',
    kTypeE = 'E',
    kTypeF = 'F',
};

constexpr bool isReport(const unsigned char* r) { return (r[0] & kReportMark) != 0; }
constexpr bool touching(const unsigned char* r) { return (r[0] & kTouching) != 0; }
constexpr int x(const unsigned char* r) { return (r[3] & 0x0F) << 7 | (r[4] & 0x7F); }
constexpr int y(const unsigned char* r) { return (r[1] & 0x0F) << 7 | (r[2] & 0x7F); }

struct Response {
    unsigned char bytes[kMaxResponse];
    size_t length;
};

inline Response diagnosticResponse() { return {{kPacketStart, 0x01, kDiagnostic}, 3}; }

inline Response firmwareResponse()
{
    Response r = {{kPacketStart, 0x05}, 7};
    memcpy(r.bytes + 2, "D2.1B", 5);
    return r;
}

inline Response controllerTypeResponse(uint8_t command)
{
    Response r = {{kPacketStart, 0x08, command}, 10};
    memcpy(r.bytes + 3, "QVT2012", 7);
    return r;
}

}  // namespace analog
