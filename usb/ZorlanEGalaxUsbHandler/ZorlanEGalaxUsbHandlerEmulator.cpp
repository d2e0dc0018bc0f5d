// An eGalax touch controller as the table's "eGalax Default" row knows it (0EEF:0001, a
// boot-mouse interface), with the report descriptor of the eGalax controller 0EEF:7336, byte
// for byte: a mouse in report 1 (buttons 1 and 2, X and Y 0-4095), a finger in report 4, a pen
// in report 2. Set to mouse mode, it reports a touch as button 1 of report 1. It taps, then
// drags and lifts.
#include "usb/HidDefaultCommon/testing/EGalaxReportDescriptor.h"

namespace {

using namespace hid_default::emulation;

Bytes mouse(bool touching, int x, int y) { return pointReport(0x01, touching ? 0x01 : 0x00, x, y); }

struct ZorlanEGalaxUsbHandlerEmulator : Controller {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return tableDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x40, 0xEF, 0x0E, 0x01, 0x00,
                            0x00, 0x02, 0x01, 0x02, 0x00, 0x01},
                           {0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x01, 0x02, 0x00},
                           eGalaxReportDescriptor(0x20C1, 0x18C2),
                           {"eGalax Inc.", "USB TouchController"});
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, mouse(true, 0x0200, 0x0300)},
                {20, mouse(false, 0x0200, 0x0300)},
                {40, mouse(true, 0x0800, 0x0600)},
                {20, mouse(true, 0x0840, 0x0640)},
                {20, mouse(false, 0x0840, 0x0640)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanEGalaxUsbHandler, ZorlanEGalaxUsbHandlerEmulator);
