// The controllers of the two ZorlanSmartHandler builds, each as its table row describes it:
// build A on a SMART ID350 (0B8C:00C3, 8-byte reports, 8-bit coordinates), build B on an
// ID422w (0B8C:00CA, 40-byte reports, 16-bit coordinates). Each plays a short drag with a
// report of another id in it (forwarded to the PC, not decoded) and lifts. The PC's driver,
// once attached, tries to set the controller's mode back.
#include "usb/SmartHidCommon/testing/SmartUsbController.h"

namespace {

using smart::testing::Bytes;
using smart::testing::padded;
using smart::testing::SmartUsbController;
using smart::testing::vendorReport;

// Build A: X in byte 2, touch bits in byte 4, Y in byte 5.
Bytes reportA(uint8_t touchBits, uint8_t x, uint8_t y)
{
    return {0x02, 0x00, x, 0x00, touchBits, y, 0x00, 0x00};
}

struct ZorlanSmartHandlerAEmulator : SmartUsbController {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return smartDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08, 0x8C, 0x0B, 0xC3, 0x00,
                            0x04, 0x01, 0x01, 0x02, 0x00, 0x01},
                           vendorReport(2, 7), "SMART ID350");
    }
    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, reportA(0x40, 0x40, 0x30)},
                {20, Bytes{0x01, 0x01, 0x05, 0xFB, 0x00, 0x00, 0x00, 0x00}},
                {20, reportA(0x44, 0x48, 0x34)},
                {20, reportA(0x08, 0x50, 0x38)},
                {20, reportA(0x00, 0x50, 0x38)}};
    }
    std::vector<tp::sim::usb::PcRequest> pcProtocol() const override { return {pcModeRequest()}; }
};

// Build B: contact in byte 1, X in bytes 2-3, Y in bytes 4-5, tip in byte 7.
Bytes reportB(bool touching, int x, int y)
{
    return padded({0x02, static_cast<uint8_t>(touching ? 0x01 : 0x00), static_cast<uint8_t>(x),
                   static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
                   static_cast<uint8_t>(y >> 8), 0x00, static_cast<uint8_t>(touching)},
                  40);
}

struct ZorlanSmartHandlerBEmulator : SmartUsbController {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return smartDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x40, 0x8C, 0x0B, 0xCA, 0x00,
                            0x3E, 0x03, 0x01, 0x02, 0x00, 0x01},
                           vendorReport(2, 39), "SMART ID422w");
    }
    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, reportB(true, 0x1234, 0x0800)},
                {20, padded({0x01, 0x01, 0x05, 0xFB}, 40)},
                {20, reportB(true, 0x1300, 0x0840)},
                {20, reportB(true, 0x1400, 0x0880)},
                {20, reportB(false, 0x1400, 0x0880)}};
    }
    std::vector<tp::sim::usb::PcRequest> pcProtocol() const override { return {pcModeRequest()}; }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanSmartHandler_A, ZorlanSmartHandlerAEmulator);
TP_REGISTER_USB_EMULATOR(ZorlanSmartHandler_B, ZorlanSmartHandlerBEmulator);
