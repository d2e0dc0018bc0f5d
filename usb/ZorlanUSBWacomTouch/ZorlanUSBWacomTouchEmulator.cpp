// A Wacom Cintiq 20WSX (056A:00C5, the table row's device descriptor): the pen touches down,
// draws, hovers (a report of status 0xC0, forwarded to the PC but not decoded) and leaves the
// screen (status 0x80, which lifts the touch at the last position).
#include "usb/WacomUsbCommon/testing/WacomTabletEmulator.h"

namespace {

using host::usb::Bytes;

// X and Y are 17 bits: 16 in bytes 2-5, the lowest ones in byte 9.
Bytes pen(uint8_t status, int x, int y, uint8_t pressed)
{
    return {wacom::kPenReportId,
            status,
            static_cast<uint8_t>(x >> 9),
            static_cast<uint8_t>(x >> 1),
            static_cast<uint8_t>(y >> 9),
            static_cast<uint8_t>(y >> 1),
            pressed,
            0x00,
            0x00,
            static_cast<uint8_t>((x & 1) << 1 | (y & 1))};
}

struct CintiqEmulator : wacom::TabletEmulator {
    CintiqEmulator()
        : TabletEmulator({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08, 0x6A, 0x05, 0xC5, 0x00,
                          0x08, 0x01, 0x01, 0x02, 0x00, 0x01},
                         "Cintiq 20WSX")
    {
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, pen(0xE0, 9321, 44273, 0x05)},
                {20, pen(0xE0, 9400, 44300, 0x06)},
                {20, pen(0xC0, 9500, 44400, 0x00)},
                {20, pen(0x80, 0, 0, 0x00)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanUSBWacomTouch, CintiqEmulator);
