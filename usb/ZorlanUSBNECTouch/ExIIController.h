#pragma once
// An emulated 3M/MicroTouch ExII controller (ExIIProtocol.h) on a vendor-class interface, as
// the driver table knows it: at firmware 4.1 (0596:0001, the "EXII v4.1" row) or, with
// `firmware` below 3, the "EXII v2.0" one. It answers the vendor reads the handler makes when
// it is created (identification, status, request 2) with the blocks below, acknowledges a
// reset and SET_IDLE, and stalls the rest. Tests derive from it to answer otherwise.

#include <stdint.h>
#include <string.h>

#include "sim/controllers/UsbEmulator.h"
#include "usb/ZorlanUSBNECTouch/ExIIProtocol.h"

namespace exii {

class Controller : public tp::sim::UsbControllerEmulator {
public:
    typedef tp::sim::usb::Bytes Bytes;

    explicit Controller(uint8_t firmwareMajor = 4) : firmware(firmwareMajor) {}

    uint8_t firmware;

    // The whole identification (24 bytes): a firmware below 3 sends its first 16 only.
    Bytes identification() const
    {
        return {0x01, 0x23, 0x00, firmware, 0x10, 'E',  'X',  'I',  'I',  '-',  '7',  '7',
                '2',  '0',  'U',  'C',      0x5A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    }
    // The whole status block (20 bytes): a firmware below 3 sends its first 8 only.
    Bytes status() const
    {
        return {0x00, 0x01, 0x02, 0x83, 0x04, 0x05, 0x06, 0x07, 0xA8, 0xA9,
                0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3};
    }
    Bytes request2() const { return {0x05, 0x00, 0x21, 0x42, 0x63, 0x84, 0xA5}; }

    host::usb::DeviceDescriptors descriptors() const override
    {
        host::usb::DeviceDescriptors d;
        // The table rows' device descriptors, byte for byte: v4.1 on a vendor-specific
        // interface, v2.0 on one of class 0.
        if (firmware < kLongIdFirmware)
            d.device = {0x12, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x96,
                        0x05, 0x01, 0x00, 0x00, 0x02, 0x01, 0x02, 0x00, 0x01};
        else
            d.device = {0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x40, 0x96,
                        0x05, 0x01, 0x00, 0x10, 0x04, 0x01, 0x02, 0x00, 0x01};
        const uint8_t interfaceClass = firmware < kLongIdFirmware ? 0x00 : 0xFF;
        d.configuration = {
            0x09, 0x02, 25,   0x00, 0x01,         0x01,           0x00,
            0xA0, 0x32,  // configuration
            0x09, 0x04, 0x00, 0x00, 0x01,         interfaceClass, 0x00,
            0x00, 0x00,                                                  // interface 0
            0x07, 0x05, 0x81, 0x03, kReportBytes, 0x00,           0x02,  // interrupt IN 1
        };
        d.strings[0] = host::usb::languagesDescriptor();
        d.strings[1] = host::usb::stringDescriptor("3M");
        d.strings[2] = host::usb::stringDescriptor("3M USB Touchscreen - EX II");
        return d;
    }

    static Bytes report(uint8_t id, uint8_t status, int x, int y)
    {
        Bytes r = {id,
                   status,
                   static_cast<uint8_t>(x),
                   static_cast<uint8_t>(x >> 8),
                   static_cast<uint8_t>(y),
                   static_cast<uint8_t>(y >> 8),
                   0x00,
                   0x00};
        return r;
    }

    // A touch, a drag, a report of another id (forwarded to the PC, not a touch) and the lift.
    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(kTouchReportId, kStatusTouching, 0x1000, 0x0800)},
                {20, report(kTouchReportId, kStatusTouching, 0x1100, 0x0880)},
                {20, report(0x02, kStatusTouching, 0x0000, 0x0000)},
                {20, report(kTouchReportId, 0x00, 0x1100, 0x0880)}};
    }

    // What a PC's ExII driver asks after enumeration: the identification, the status in both
    // sizes and one of the wrong size, request 2 (with wValue 0, then 1), the refused requests,
    // the reset, a request the controller does not know, and SET_IDLE, which goes to the
    // controller.
    std::vector<tp::sim::usb::PcRequest> pcProtocol() const override
    {
        auto in = [](uint8_t request, uint16_t value, uint16_t index, uint16_t length) {
            tp::sim::usb::PcRequest r;
            r.setup.bmRequestType = kVendorIn;
            r.setup.bRequest = request;
            r.setup.wValue = value;
            r.setup.wIndex = index;
            r.setup.wLength = length;
            return r;
        };
        tp::sim::usb::PcRequest idle;
        idle.setup.bmRequestType = 0x21;
        idle.setup.bRequest = 0x0A;
        return {in(kId, 0, 0, kIdBytes),
                in(kId12, 0, 0, kShortIdBytes),
                in(kStatus, 0, 0, kStatusBytes),
                in(kStatus, 0, 0, kOldStatusBytes),
                in(kStatus, 0, 0, 16),
                in(kReq2, 0, kReq2Index, kReq2Bytes),
                in(kReq2, 1, kReq2Index, kReq2Bytes),
                in(kReq4, 0, 0, 0),
                in(kReq8, 0, 0, 0),
                in(kReset, 0, 0, 0),
                in(5, 0, 0, 4),
                idle};
    }

    int control(const tp::sim::usb::Setup& setup, uint8_t* data) override
    {
        if (setup.bmRequestType == kVendorIn) {
            switch (setup.bRequest) {
            case kId:
                return reply(identification(),
                             firmware < kLongIdFirmware ? kShortIdBytes : kIdBytes, setup, data);
            case kStatus:
                return reply(status(), statusBytes(firmware), setup, data);
            case kReq2:
                if (setup.wValue == 0 && setup.wIndex == kReq2Index)
                    return reply(request2(), kReq2Bytes, setup, data);
                break;
            case kReset:
                return 0;
            }
        }
        return UsbControllerEmulator::control(setup, data);
    }

    enum : uint8_t { kReportBytes = 8 };

protected:
    // The first `has` bytes of `block`, as many as were asked for.
    static int reply(const Bytes& block, size_t has, const tp::sim::usb::Setup& setup,
                     uint8_t* data)
    {
        size_t n = has < block.size() ? has : block.size();
        if (n > setup.wLength)
            n = setup.wLength;
        memcpy(data, block.data(), n);
        return static_cast<int>(n);
    }
};

}  // namespace exii
