// An eGalax touch controller 0EEF:7200 (the table's row), with the report descriptor of the
// eGalax controller 0EEF:7224, byte for byte: a finger in report 4 (byte 1: tip switch, in
// range, 5-bit contact id, confidence; X and Y 0-32767), a pen in report 2, a mouse in report 1.
// Its status byte is 0x81 while a finger touches and 0x80 when it lifts. It drags and lifts.
#include "usb/HidDefaultCommon/testing/EGalaxReportDescriptor.h"

namespace {

using namespace hid_default::emulation;

Bytes finger(uint8_t status, int x, int y) { return pointReport(0x04, status, x, y); }

struct Zorlan_0EEF_7200Emulator : Controller {
    host::usb::DeviceDescriptors descriptors() const override
    {
        return tableDevice({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x40, 0xEF, 0x0E, 0x00, 0x72,
                            0x01, 0x10, 0x01, 0x02, 0x00, 0x01},
                           {0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x01, 0x02, 0x00},
                           eGalaxReportDescriptor(0x4934, 0x2937),
                           {"eGalax Inc.", "USB TouchController"});
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, finger(0x81, 0x2000, 0x1800)},
                {20, finger(0x81, 0x2100, 0x1880)},
                {20, finger(0x81, 0x2200, 0x1900)},
                {20, finger(0x80, 0x2200, 0x1900)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(Zorlan_0EEF_7200, Zorlan_0EEF_7200Emulator);
