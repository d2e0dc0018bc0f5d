#pragma once
// A SMART Podium 518 as its table row describes it (0B8C:006E), for the protocol 6 and 7
// plug-ins' emulators: byte 1 bit 0 while touched, X and Y little-endian in bytes 3-6, reports
// as long as its firmware makes them. It echoes the touch-mode request, then plays a short
// drag and lifts.
//
//   struct NWSMARTProtocol6UsbHandlerEmulator : nwsmart::testing::Podium518 {
//       NWSMARTProtocol6UsbHandlerEmulator() : Podium518(0x0010, 22) {}
//   };

#include <stdint.h>

#include "usb/SmartHidCommon/testing/SmartUsbController.h"

namespace nwsmart::testing {

using smart::testing::Bytes;

class Podium518 : public smart::testing::SmartUsbController {
public:
    // `firmware`: the device release (bcdDevice); `reportBytes`: the bytes of a report.
    Podium518(uint16_t firmware, uint8_t reportBytes)
        : m_firmware(firmware), m_reportBytes(reportBytes)
    {
    }

    host::usb::DeviceDescriptors descriptors() const override
    {
        return smartDevice({0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x8C, 0x0B, 0x6E, 0x00,
                            static_cast<uint8_t>(m_firmware), static_cast<uint8_t>(m_firmware >> 8),
                            0x01, 0x02, 0x00, 0x01},
                           smart::testing::vendorReport(1, static_cast<uint8_t>(m_reportBytes - 1)),
                           "SMART Podium 518");
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(true, 0x1234, 0x0800)},
                {20, report(true, 0x1300, 0x0840)},
                {20, report(true, 0x1400, 0x0880)},
                {20, report(false, 0x1400, 0x0880)}};
    }

private:
    Bytes report(bool touching, int x, int y) const
    {
        return smart::testing::podiumReport(0x01, touching ? 0x01 : 0x00, x, y, m_reportBytes);
    }

    uint16_t m_firmware;
    uint8_t m_reportBytes;
};

}  // namespace nwsmart::testing
