// A Wacom DTU-2231 (056A:00CE, the table row's device descriptor): the pen touches down with
// its tip switch, draws and lifts (the pressed byte falls to 0).
#include "usb/WacomUsbCommon/testing/WacomTabletEmulator.h"

namespace {

using host::usb::Bytes;

Bytes pen(uint8_t switches, int x, int y, uint8_t pressed)
{
    return {wacom::kPenReportId,
            switches,
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(y),
            static_cast<uint8_t>(y >> 8),
            0x00,
            pressed,
            0x00,
            0x00};
}

struct DtuEmulator : wacom::TabletEmulator {
    DtuEmulator()
        : TabletEmulator({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x40, 0x6A, 0x05, 0xCE, 0x00,
                          0x00, 0x01, 0x01, 0x02, 0x00, 0x01},
                         "DTU-2231")
    {
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, pen(0x01, 0x1234, 0x5678, 0x05)},
                {20, pen(0x01, 0x1300, 0x5700, 0x06)},
                {20, pen(0x01, 0x1300, 0x5700, 0x00)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanUSBWacomDTUTouch, DtuEmulator);
