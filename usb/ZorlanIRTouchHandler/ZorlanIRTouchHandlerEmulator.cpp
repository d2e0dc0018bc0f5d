// An IRTouch infrared frame on an NEC 42-inch display (6615:0001): report id 1, a status byte
// (0x81 touching, 0x84 released), X and Y little-endian. It plays a short drag and lifts, with
// a report of id 0 in between, which the plug-in forwards but does not decode.
#include "sim/controllers/UsbEmulator.h"

namespace {

using host::usb::Bytes;

const Bytes kReportDescriptor = {
    0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01,  // Digitizer, Touch Screen, application
    0x85, 0x01,                          //   report 1
    0x06, 0x00, 0xFF, 0x09, 0x01,        //   vendor status byte
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x01,
    0x81, 0x02, 0x05, 0x01, 0x26, 0xFF, 0x7F, 0x75, 0x10,  //   Generic Desktop, 0-32767
    0x09, 0x30, 0x81, 0x02, 0x09, 0x31, 0x81, 0x02,        //   X, Y
    0xC0,
};

Bytes report(uint8_t status, int x, int y)
{
    return {0x01,
            status,
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(y),
            static_cast<uint8_t>(y >> 8)};
}

struct ZorlanIRTouchHandlerEmulator : tp::sim::UsbControllerEmulator {
    host::usb::DeviceDescriptors descriptors() const override
    {
        host::usb::DeviceDescriptors d = host::usb::hidDevice(0x6615, 0x0001, kReportDescriptor);
        d.strings[1] = host::usb::stringDescriptor("IRTOUCHSYSTEMS Co. Ltd.");
        d.strings[2] = host::usb::stringDescriptor("IRTOUCH InfraRed TouchScreen");
        return d;
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(0x81, 0x1234, 0x0800)},
                {20, report(0x82, 0x1300, 0x0840)},
                {20, Bytes{0x00, 0x81, 0x00, 0x00, 0x00, 0x00}},
                {20, report(0x84, 0x1300, 0x0840)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanIRTouchHandler, ZorlanIRTouchHandlerEmulator);
