// A UTouch analog controller (1926:0003, the table row's device descriptor) with its touch
// reports on endpoint 2, as the driver table expects of it: a touch, a drag, a lone touch byte
// (taken as the release) and a byte without the report mark (ignored). The PC's touch software
// asks the EZScreen/DWAV vendor packets; the controller itself takes them without a word.
#include "sim/controllers/UsbEmulator.h"
#include "usb/ZorlanUSBAnalogTouch/AnalogProtocol.h"

namespace {

using host::usb::Bytes;

// Sixteen vendor bytes, no report id.
const Bytes kReportDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // vendor page, application
    0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,  //   bytes
    0x75, 0x08, 0x95, 0x10, 0x81, 0x02,        //   sixteen of them, input
    0xC0,
};

// X and Y of 11 bits, seven in one byte and four in the other.
Bytes report(uint8_t status, int x, int y)
{
    return {status, static_cast<uint8_t>(y >> 7 & 0x0F), static_cast<uint8_t>(y & 0x7F),
            static_cast<uint8_t>(x >> 7 & 0x0F), static_cast<uint8_t>(x & 0x7F)};
}

tp::sim::usb::PcRequest packet(uint8_t request, uint8_t command)
{
    tp::sim::usb::PcRequest r;
    r.setup.bmRequestType = 0x40;
    r.setup.bRequest = request;
    r.setup.wLength = 4;
    r.data = {analog::kPacketStart, 0x00, command, 0x00};
    return r;
}

struct AnalogEmulator : tp::sim::UsbControllerEmulator {
    host::usb::DeviceDescriptors descriptors() const override
    {
        host::usb::DeviceDescriptors d = host::usb::hidDevice(0x1926, 0x0003, kReportDescriptor);
        d.device = {0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x40, 0x26,
                    0x19, 0x03, 0x00, 0x00, 0x02, 0x01, 0x02, 0x00, 0x01};
        d.configuration[9 + 9 + 9 + 2] = 0x82;  // interrupt IN 2
        d.strings[1] = host::usb::stringDescriptor("UTouch");
        d.strings[2] = host::usb::stringDescriptor("UTouch USB");
        return d;
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(0x81, 416, 656)},
                {20, report(0x81, 448, 688)},
                {20, Bytes{analog::kLoneTouch}},
                {20, Bytes{0x01, 0x05, 0x10, 0x03, 0x20}}};
    }

    // Diagnostic, firmware version, both controller-type packets, "C" and an undocumented
    // command, a packet under another request code, and a class request.
    std::vector<tp::sim::usb::PcRequest> pcProtocol() const override
    {
        tp::sim::usb::PcRequest idle;
        idle.setup.bmRequestType = 0x21;
        idle.setup.bRequest = 0x0A;
        return {packet(0, analog::kDiagnostic), packet(0, analog::kFirmware),
                packet(0, analog::kTypeE),      packet(0, analog::kTypeF),
                packet(0, analog::kUnknown43),  packet(0, 'B'),
                packet(1, analog::kDiagnostic), idle};
    }

    // The vendor packets reach the controller too (the panel leaves them to pass through);
    // it takes them.
    int control(const tp::sim::usb::Setup& setup, uint8_t* data) override
    {
        if (setup.bmRequestType == 0x40)
            return setup.wLength;
        return UsbControllerEmulator::control(setup, data);
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanUSBAnalogTouch, AnalogEmulator);
