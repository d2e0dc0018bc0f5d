#pragma once
// The 3M/MicroTouch ExII controller as the panel sees it, and as it presents it to a PC.
//
// Touch report (read m_reportSize bytes at a time; the first six are decoded):
//
//   byte   0          1        2    3    4    5
//          report id  status   X lo X hi Y lo Y hi
//
// Report id 1 is the touch report. Status 3 is touching; status 2 alternates between touching
// and not from one report to the next (the handler keeps the latch); anything else is not
// touching. X and Y are raw controller units.
//
// Vendor requests (bmRequestType 0xC0, device to host). The panel reads the controller's
// answers once, when the handler is created, and answers the PC's requests from them:
//
//   bRequest  wValue  wIndex  wLength   answer
//         10       0       0  16 / 24   identification; byte 3 is the firmware major version.
//                                       16 bytes at firmware below 3, 24 from 3 on
//         12                             the identification again
//          6       0       0   8 / 20   status: 8 bytes below firmware 3, 20 from 3 on
//          2       0  0x0500        7   the request-2 block
//          7                        0   reset (acknowledged; the panel does not reset)
//       4, 8                            refused
//
// Every copy between these blocks, the controller's replies and the PC's request block is
// bounded by the smaller of what was asked, what came and what the block holds.

#include <stddef.h>
#include <stdint.h>

#include "contract/LECB.h"

namespace exii {

enum : size_t {
    kIdBytes = 24,        // the long identification
    kShortIdBytes = 16,   // what firmware below 3 answers
    kStatusBytes = 20,    // the status block from firmware 3 on
    kOldStatusBytes = 8,  // the status block below firmware 3
    kReq2Bytes = 7,
    kDecodedBytes = 6,  // of a touch report
};

enum : uint8_t {
    kVendorIn = 0xC0,   // bmRequestType of every read the panel makes
    kVendorBit = 0x40,  // bmRequestType bit 6: a vendor request
    kReq2 = 2,          // bRequest codes
    kReq4 = 4,
    kStatus = 6,
    kReset = 7,
    kReq8 = 8,
    kId = 10,
    kId12 = 12,
    kTouchReportId = 1,  // report ids and status values
    kStatusToggles = 2,
    kStatusTouching = 3,
    kFirmwareByte = 3,  // of the identification
    kLongIdFirmware = 3,
};

constexpr uint16_t kReq2Index = 0x0500;

// The bytes of a controller's reply worth keeping: the count it transferred, or none for an
// error (negative), never more than was asked for nor than the block holds.
constexpr size_t received(long count, size_t asked, size_t block)
{
    if (count <= 0)
        return 0;
    size_t n = static_cast<size_t>(count);
    if (n > asked)
        n = asked;
    return n < block ? n : block;
}

// The bytes of a block returned to the PC for a request of wLength: what it asked for, never
// more than the block holds nor than a request block carries. A shorter answer than asked is
// an ordinary short transfer for the PC.
constexpr size_t answered(size_t wLength, size_t block)
{
    size_t n = wLength < block ? wLength : block;
    return n < size_t(LECB_DATA_SIZE) ? n : size_t(LECB_DATA_SIZE);
}

// The status request size the controller's firmware answers.
constexpr uint16_t statusBytes(uint8_t firmware)
{
    return firmware < kLongIdFirmware ? kOldStatusBytes : kStatusBytes;
}

// A report decoded as a touch: id 1, and long enough to hold the status and both coordinates
// (a shorter one would be decoded from what an earlier report left in the packet).
constexpr bool isTouchReport(const unsigned char* r, long length)
{
    return length >= static_cast<long>(kDecodedBytes) && r[0] == kTouchReportId;
}
constexpr uint8_t reportId(const unsigned char* r) { return r[0]; }
constexpr uint8_t status(const unsigned char* r) { return r[1]; }
constexpr int x(const unsigned char* r) { return r[2] | r[3] << 8; }
constexpr int y(const unsigned char* r) { return r[4] | r[5] << 8; }

}  // namespace exii
