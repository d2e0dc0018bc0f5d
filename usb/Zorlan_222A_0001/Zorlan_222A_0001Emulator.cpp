// An Ilitek touch controller (222A:0001) in a Liyama display, as the table's row knows it,
// with a report descriptor made for it: a mouse in report 1 (buttons 1 and 2, X and Y 0-2047)
// and a finger in report 4 (tip switch and in range, X and Y 0-2047), which it reports touches
// in. Its interface has no interrupt endpoint of its own, so the driver table's Ilitek rule
// takes it over and the touch reports come through endpoint 0 in its 64-byte packets. It drags
// and lifts.
#include "usb/HidDefaultCommon/testing/HidDefaultEmulator.h"

namespace {

using namespace hid_default::emulation;

const Bytes kReportDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01,  // Mouse, report 1
    0x09, 0x01, 0xA1, 0x00,                          //   Pointer
    0x05, 0x09, 0x19, 0x01, 0x29, 0x02, 0x15, 0x00,  //     buttons 1-2
    0x25, 0x01, 0x75, 0x01, 0x95, 0x02, 0x81, 0x02,  //
    0x95, 0x06, 0x81, 0x03,                          //     6 pad bits
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x00,  //     X, Y 0-2047
    0x26, 0xFF, 0x07, 0x75, 0x10, 0x95, 0x02, 0x81,  //
    0x02, 0xC0, 0xC0,                                //
    0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x04,  // Digitizer, Touch Screen, report 4
    0x09, 0x22, 0xA1, 0x02,                          //   Finger
    0x09, 0x42, 0x09, 0x32, 0x15, 0x00, 0x25, 0x01,  //     tip switch, in range
    0x75, 0x01, 0x95, 0x02, 0x81, 0x02,              //
    0x95, 0x06, 0x81, 0x03,                          //     6 pad bits
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x00,  //     X, Y 0-2047
    0x26, 0xFF, 0x07, 0x75, 0x10, 0x95, 0x02, 0x81,  //
    0x02, 0xC0, 0xC0,                                //
};

Bytes finger(bool touching, int x, int y)
{
    return pointReport(0x04, touching ? 0x03 : 0x00, x, y);
}

struct Zorlan_222A_0001Emulator : Controller {
    host::usb::DeviceDescriptors descriptors() const override
    {
        host::usb::DeviceDescriptors d =
            tableDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x40, 0x2A, 0x22, 0x01, 0x00,
                         0x01, 0x00, 0x01, 0x02, 0x00, 0x01},
                        {0x09, 0x04, 0x00, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00}, kReportDescriptor,
                        {"ILITEK", "ILITEK Multi-Touch"});
        // No endpoint descriptor: the interface number and its first endpoint number both
        // read 0, which is what the table's Ilitek rule looks for.
        const size_t endpoint = d.configuration.size() - 7;
        d.configuration.resize(endpoint);
        d.configuration[9 + 4] = 0;  // bNumEndpoints
        d.configuration[2] = static_cast<uint8_t>(d.configuration.size());
        d.configuration[3] = 0;
        return d;
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, finger(true, 0x0200, 0x0180)},
                {20, finger(true, 0x0240, 0x01A0)},
                {20, finger(true, 0x0280, 0x01C0)},
                {20, finger(false, 0x0280, 0x01C0)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(Zorlan_222A_0001, Zorlan_222A_0001Emulator);
