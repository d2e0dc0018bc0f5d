// A SMART Podium 518 with firmware 72.28, which speaks protocol 7, as its table row
// describes it (0B8C:006E, 54-byte reports): byte 1 bit 0 while touched, X and Y
// little-endian in bytes 3-6. It echoes the touch-mode request, then plays a short drag and
// lifts.
#include "usb/SmartHidCommon/testing/SmartUsbController.h"

namespace {

using smart::testing::Bytes;

Bytes report(bool touching, int x, int y)
{
    return smart::testing::padded(
        {0x01, static_cast<uint8_t>(touching), 0x00, static_cast<uint8_t>(x),
         static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8)},
        54);
}

struct NWSMARTProtocol7UsbHandlerEmulator : smart::testing::SmartUsbController {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return smartDevice({0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x8C, 0x0B, 0x6E, 0x00,
                            0x28, 0x72, 0x01, 0x02, 0x00, 0x01},
                           smart::testing::vendorReport(1, 53), "SMART Podium 518");
    }
    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(true, 0x1234, 0x0800)},
                {20, report(true, 0x1300, 0x0840)},
                {20, report(true, 0x1400, 0x0880)},
                {20, report(false, 0x1400, 0x0880)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(NWSMARTProtocol7UsbHandler, NWSMARTProtocol7UsbHandlerEmulator);
