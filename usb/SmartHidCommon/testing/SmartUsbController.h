#pragma once
// A SMART USB touch controller as the emulators present it (touchhost --emulate, the tests):
// the device descriptor of its row in the supported touch-driver table, interface 0 a boot
// mouse on endpoint 1 and interface 1 the touch interface on endpoint 2, the layout the
// table's SMART quirk takes over (touch reports of the control endpoint's packet size).
//
// The controller answers the mode request a handler sends at binding (a class SET_REPORT) as
// the test tells it: acknowledged with the data handed back unchanged or replaced by other
// bytes, or stalled. It keeps every control transfer it got with its data, so a test can tell what
// reached it and what did not.

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "sim/controllers/UsbEmulator.h"

namespace smart::testing {

using host::usb::Bytes;

enum class ModeAnswer {
    Ack,       // acknowledged; the data comes back as sent
    Replaced,  // acknowledged, but the bytes of `modeReply` come back instead
    Stall,     // refused
};

struct ControlTransfer {
    static constexpr size_t KEPT = 16;
    tp::sim::usb::Setup setup;
    uint8_t data[KEPT];  // an OUT request's data stage as the controller got it (its start)
    size_t length;

    Bytes bytes() const { return Bytes(data, data + length); }
};

// A vendor-defined input report: `id`, then `bytes` data bytes.
inline Bytes vendorReport(uint8_t id, uint8_t bytes)
{
    return {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,  id,   0x09, 0x02, 0x15,
            0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, bytes, 0x81, 0x02, 0xC0};
}

// `length` bytes: `head`, then zeros.
inline Bytes padded(Bytes head, size_t length)
{
    head.resize(length, 0);
    return head;
}

// A report of the Podium's layout (the NextWindow/SMART protocol's too): its id, a state byte,
// a pad byte, X and Y little-endian, then zeros up to `length` bytes.
inline Bytes podiumReport(uint8_t id, uint8_t state, int x, int y, size_t length)
{
    return padded({id, state, 0x00, static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                   static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8)},
                  length);
}

class SmartUsbController : public tp::sim::UsbControllerEmulator {
public:
    ModeAnswer modeAnswer = ModeAnswer::Ack;
    Bytes modeReply = {0xDE, 0xAD, 0xBE};

    SmartUsbController() { m_transfers.reserve(1024); }

    int control(const tp::sim::usb::Setup& setup, uint8_t* data) override
    {
        {
            // Kept without allocating: a handler's binding is measured for what it allocates.
            std::lock_guard<std::mutex> hold(m_lock);
            ControlTransfer t{setup, {}, 0};
            if (!(setup.bmRequestType & 0x80)) {
                t.length = std::min<size_t>(setup.wLength, ControlTransfer::KEPT);
                memcpy(t.data, data, t.length);
            }
            if (m_transfers.size() < m_transfers.capacity())
                m_transfers.push_back(t);
        }
        if (setup.bmRequestType != 0x21 || setup.bRequest != 0x09)
            return UsbControllerEmulator::control(setup, data);
        switch (modeAnswer) {
        case ModeAnswer::Ack:
            return setup.wLength;
        case ModeAnswer::Replaced:
            for (size_t i = 0; i < setup.wLength; ++i)
                data[i] = i < modeReply.size() ? modeReply[i] : 0;
            return setup.wLength;
        case ModeAnswer::Stall:
            break;
        }
        return -EPIPE;
    }

    // What a PC's driver for these boards sends once it has enumerated the device: a class
    // SET_REPORT of feature report 2 that puts the controller back into its own mode.
    static tp::sim::usb::PcRequest pcModeRequest()
    {
        tp::sim::usb::PcRequest r;
        r.setup.bmRequestType = 0x21;
        r.setup.bRequest = 0x09;
        r.setup.wValue = 0x0302;
        r.setup.wIndex = 1;
        r.setup.wLength = 2;
        r.data = {0x02, 0x00};
        return r;
    }

    // Every control transfer so far (the first 1024), oldest first.
    std::vector<ControlTransfer> transfers() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_transfers;
    }

protected:
    // `device`: the 18-byte device descriptor; `touchReport`: the touch interface's report
    // descriptor. The touch endpoint's packet size is the control endpoint's, as the table's
    // quirk reads it.
    static host::usb::DeviceDescriptors smartDevice(const Bytes& device, const Bytes& touchReport,
                                                    const char* product)
    {
        host::usb::DeviceDescriptors d;
        d.device = device;
        const uint8_t packet = device.size() > 7 ? device[7] : 8;
        const Bytes mouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00,
                             0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01,
                             0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05,
                             0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81,
                             0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0, 0xC0};
        const auto lo = [](size_t n) { return static_cast<uint8_t>(n); };
        const auto hi = [](size_t n) { return static_cast<uint8_t>(n >> 8); };
        // clang-format off
        d.configuration = {
            0x09, 0x02, 0x00, 0x00, 0x02, 0x01, 0x00, 0xA0, 0x32,  // two interfaces
            0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x01, 0x02, 0x00,  // 0: boot mouse
            0x09, 0x21, 0x11, 0x01, 0x00, 0x01, 0x22, lo(mouse.size()), hi(mouse.size()),
            0x07, 0x05, 0x81, 0x03, 0x04, 0x00, 0x0A,              //    interrupt IN 1
            0x09, 0x04, 0x01, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00,  // 1: touch
            0x09, 0x21, 0x11, 0x01, 0x00, 0x01, 0x22, lo(touchReport.size()),
                                                      hi(touchReport.size()),
            0x07, 0x05, 0x82, 0x03, packet, 0x00, 0x01,            //    interrupt IN 2
        };
        // clang-format on
        d.configuration[2] = lo(d.configuration.size());
        d.configuration[3] = hi(d.configuration.size());
        d.reports[0] = mouse;
        d.reports[1] = touchReport;
        d.strings[0] = host::usb::languagesDescriptor();
        d.strings[1] = host::usb::stringDescriptor("SMART Technologies Inc.");
        d.strings[2] = host::usb::stringDescriptor(product);
        return d;
    }

private:
    mutable std::mutex m_lock;
    std::vector<ControlTransfer> m_transfers;
};

}  // namespace smart::testing
