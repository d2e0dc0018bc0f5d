// No row of the driver table names this handler; the emulated controller is an eGalax-made one
// (0EEF:0001, a device release no row lists) in a status-byte mode: report 1 carries a status
// byte (declared as buttons 1 to 8: 0x88 or 0x89 while a finger touches, 0x03 for a second
// touch style) and X and Y 0-4095. It sends nothing when the finger lifts: the handler releases
// the touch 500 ms after the last report.
#include "usb/HidDefaultCommon/testing/HidDefaultEmulator.h"

namespace {

using namespace hid_default::emulation;

const Bytes kReportDescriptor = {
    0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x01,  // Digitizer, Touch Screen, report 1
    0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x15, 0x00,  //   buttons 1-8: the status byte
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,  //
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x00,  //   X, Y 0-4095
    0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x02, 0x81,  //
    0x02, 0xC0,                                      //
};

Bytes report(uint8_t status, int x, int y) { return pointReport(0x01, status, x, y); }

struct ZorlanDefaultUsbHandler1Emulator : Controller {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return tableDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08, 0xEF, 0x0E, 0x01, 0x00,
                            0x00, 0x03, 0x01, 0x02, 0x00, 0x01},
                           {0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00},
                           kReportDescriptor, {"eGalax Inc.", "USB TouchController"});
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(0x89, 0x0300, 0x0200)},
                {20, report(0x88, 0x0340, 0x0220)},
                {20, report(0x03, 0x0380, 0x0240)}};
    }

    int settleMs() const override { return 700; }  // the release comes 500 ms after the last report
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanDefaultUsbHandler1, ZorlanDefaultUsbHandler1Emulator);
