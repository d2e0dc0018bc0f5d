// The touch screen of a Sharp 702B display (04DD:94C5), as the table's row knows it: a
// boot-mouse interface with 8-byte reports. Report 1: buttons 1 to 3 (button 1 is the touch,
// so the second byte is exactly 1 while a finger touches), X and Y 0-32767, two pad bytes. It
// drags and lifts.
#include "usb/HidDefaultCommon/testing/HidDefaultEmulator.h"

namespace {

using namespace hid_default::emulation;

const Bytes kReportDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01,  // Mouse, report 1
    0x09, 0x01, 0xA1, 0x00,                          //   Pointer
    0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00,  //     buttons 1-3
    0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02,  //
    0x95, 0x05, 0x81, 0x03,                          //     5 pad bits
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x00,  //     X, Y 0-32767
    0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81,  //
    0x02, 0x75, 0x08, 0x95, 0x02, 0x81, 0x03,        //     2 pad bytes
    0xC0, 0xC0,                                      //
};

Bytes report(bool touching, int x, int y) { return pointReport(0x01, touching ? 1 : 0, x, y, 8); }

struct ZorlanDefaultUsbHandler3Emulator : Controller {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return tableDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08, 0xDD, 0x04, 0xC5, 0x94,
                            0x00, 0x01, 0x01, 0x02, 0x03, 0x01},
                           {0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x01, 0x02, 0x02},
                           kReportDescriptor, {"SHARP", "SHARP Touch Panel", "702B"});
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(true, 0x1000, 0x2000)},
                {20, report(true, 0x1080, 0x2040)},
                {20, report(true, 0x1100, 0x2080)},
                {20, report(false, 0x1100, 0x2080)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanDefaultUsbHandler3, ZorlanDefaultUsbHandler3Emulator);
