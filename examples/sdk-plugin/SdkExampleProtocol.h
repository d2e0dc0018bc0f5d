#pragma once
// The example controller's wire format: five bytes a packet, framed by the host's default
// readData.
//
//   byte 0   1 0 0 0 0 0 0 D    lead byte: bit 7 set, D = 1 while touched
//   byte 1-2 X, little-endian
//   byte 3-4 Y, little-endian
//
// At start the handler asks the controller to report with "R\r".

namespace sdk_example {

constexpr int kPacketLength = 5;
constexpr unsigned char kStart[] = {'R', '\r'};

constexpr bool startsPacket(const unsigned char* p) { return (p[0] & 0x80) != 0; }
constexpr bool touching(const unsigned char* p) { return (p[0] & 0x01) != 0; }
constexpr int x(const unsigned char* p) { return p[1] | p[2] << 8; }
constexpr int y(const unsigned char* p) { return p[3] | p[4] << 8; }

}  // namespace sdk_example
