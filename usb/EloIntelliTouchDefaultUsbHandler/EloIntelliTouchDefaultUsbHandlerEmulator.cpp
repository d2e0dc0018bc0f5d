// An Elo IntelliTouch USB controller (04E7:0022) as the driver table knows it: its device and
// interface descriptors are the table row's, its reports the eight-byte IntelliTouch layout
// (X and Y little-endian in bytes 2-5, pressure in byte 6), described by a report descriptor
// of its own. It plays a short drag and lifts.
#include "sim/controllers/UsbEmulator.h"

namespace {

using host::usb::Bytes;

// Eight-byte input report: two constant bytes, X and Y (0-4095), pressure (0-255), one pad.
const Bytes kReportDescriptor = {
    0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01,              // Digitizer, Touch Screen, application
    0x75, 0x08, 0x95, 0x02, 0x81, 0x03,              //   two constant bytes
    0x05, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x0F,        //   Generic Desktop, 0-4095
    0x75, 0x10, 0x95, 0x01, 0x09, 0x30, 0x81, 0x02,  // X
    0x09, 0x31, 0x81, 0x02,                          // Y
    0x05, 0x0D, 0x09, 0x30, 0x26, 0xFF, 0x00,        //   Tip Pressure, 0-255
    0x75, 0x08, 0x81, 0x02,                          //
    0x95, 0x01, 0x81, 0x03,                          //   pad byte
    0xC0,
};

Bytes report(int x, int y, int pressure)
{
    return {0x00,
            0x00,
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(y),
            static_cast<uint8_t>(y >> 8),
            static_cast<uint8_t>(pressure),
            0x00};
}

struct EloIntelliTouchDefaultUsbHandlerEmulator : tp::sim::UsbControllerEmulator {
    host::usb::DeviceDescriptors descriptors() const override
    {
        host::usb::DeviceDescriptors d = host::usb::hidDevice(0x04E7, 0x0022, kReportDescriptor);
        // The table row's device and interface descriptors, byte for byte.
        d.device = {0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0xE7,
                    0x04, 0x22, 0x00, 0x16, 0x01, 0x01, 0x02, 0x03, 0x01};
        d.strings[1] = host::usb::stringDescriptor("Elo TouchSystems, Inc.");
        d.strings[2] = host::usb::stringDescriptor("Elo TouchSystems IntelliTouch 2700");
        d.strings[3] = host::usb::stringDescriptor("20B1234567");
        return d;
    }

    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(0x0400, 0x0300, 0x40)},
                {20, report(0x0480, 0x0340, 0x48)},
                {20, report(0x0500, 0x0380, 0x50)},
                {20, report(0x0500, 0x0380, 0x00)}};
    }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(EloIntelliTouchDefaultUsbHandler,
                         EloIntelliTouchDefaultUsbHandlerEmulator);
