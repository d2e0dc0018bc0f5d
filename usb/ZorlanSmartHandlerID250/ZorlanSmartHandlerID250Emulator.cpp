// A SMART ID250 (0B8C:0038) as its table row describes it: 8-byte reports of id 2, byte 1
// 0xE8 while touched, 8-bit coordinates in bytes 2 and 5. It plays a short drag with a report
// of another id in it (forwarded to the PC, not decoded) and lifts. The PC's driver, once
// attached, tries to set the controller's mode back.
#include "usb/SmartHidCommon/testing/SmartUsbController.h"

namespace {

using smart::testing::Bytes;
using smart::testing::padded;
using smart::testing::vendorReport;

Bytes report(uint8_t state, uint8_t x, uint8_t y) { return {0x02, state, x, 0, 0, y, 0, 0}; }

struct ZorlanSmartHandlerID250Emulator : smart::testing::SmartUsbController {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return smartDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08, 0x8C, 0x0B, 0x38, 0x00,
                            0x00, 0x01, 0x01, 0x02, 0x00, 0x01},
                           vendorReport(2, 7), "SMART ID250");
    }
    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(0xE8, 0x20, 0x80)},
                {20, Bytes{0x01, 0x01, 0x05, 0xFB, 0x00, 0x00, 0x00, 0x00}},
                {20, report(0xE8, 0x24, 0x84)},
                {20, report(0xE8, 0x28, 0x88)},
                {20, report(0xE0, 0x28, 0x88)}};
    }
    std::vector<tp::sim::usb::PcRequest> pcProtocol() const override { return {pcModeRequest()}; }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanSmartHandlerID250, ZorlanSmartHandlerID250Emulator);
