// A Cybertouch controller as the table's row knows it (0EEF:0001, eGalax-made), with the
// report descriptor of the eGalax controller 0EEF:72FA, byte for byte: its single-touch report
// 2 carries the tip switch and in-range bits, then X and Y 0-4095 (a finger report 4 and a mouse
// report 1 beside it). Like the controllers this handler serves, it sends nothing when the
// finger lifts: the handler releases the touch 500 ms after the last report.
#include "usb/HidDefaultCommon/testing/EGalaxReportDescriptor.h"

namespace {

using namespace hid_default::emulation;

Bytes touch(int x, int y) { return pointReport(0x02, 0x03, x, y); }  // tip switch and in range

struct ZorlanDefaultUsbHandler2Emulator : Controller {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return tableDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08, 0xEF, 0x0E, 0x01, 0x00,
                            0x00, 0x01, 0x01, 0x02, 0x00, 0x01},
                           {0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00},
                           eGalaxReportDescriptor(0x2272, 0x1387),
                           {"eGalax Inc.", "Cybertouch USB Controller"});
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {
            {20, touch(0x0400, 0x0500)}, {20, touch(0x0440, 0x0520)}, {20, touch(0x0480, 0x0540)}};
    }

    int settleMs() const override { return 700; }  // the release comes 500 ms after the last report
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanDefaultUsbHandler2, ZorlanDefaultUsbHandler2Emulator);
