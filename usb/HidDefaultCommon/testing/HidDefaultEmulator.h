#pragma once
// The emulated HID default controllers' common part: an ordinary HID device that keeps a
// record of every control transfer it was sent, data stage included, and takes the feature
// reports the handlers set (SET_REPORT of a feature report); everything else as any HID
// device (SET_IDLE acknowledged, the rest stalled).

#include <stdint.h>
#include <string.h>

#include <mutex>
#include <vector>

#include "sim/controllers/UsbEmulator.h"

namespace hid_default::emulation {

using host::usb::Bytes;

// A device as a row of the driver table knows it: the row's device descriptor, and its
// interface's class, subclass and protocol (bytes 5 to 7 of the row's interface bytes), with
// the report descriptor given and `strings` as string descriptors 1, 2, ...
inline host::usb::DeviceDescriptors tableDevice(const Bytes& device, const Bytes& interfaceBytes,
                                                const Bytes& reportDescriptor,
                                                const std::vector<const char*>& strings)
{
    const uint16_t vendor = static_cast<uint16_t>(device[8] | device[9] << 8);
    const uint16_t product = static_cast<uint16_t>(device[10] | device[11] << 8);
    host::usb::DeviceDescriptors d = host::usb::hidDevice(vendor, product, reportDescriptor);
    d.device = device;
    const size_t interface = 9;  // after the configuration descriptor
    for (size_t i = 5; i <= 7; ++i)
        d.configuration[interface + i] = interfaceBytes[i];
    for (size_t i = 0; i < strings.size(); ++i)
        d.strings[static_cast<int>(i) + 1] = host::usb::stringDescriptor(strings[i]);
    return d;
}

// Little-endian 16-bit value, as reports carry coordinates.
inline void put16(Bytes& report, size_t at, int value)
{
    report[at] = static_cast<uint8_t>(value);
    report[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The report most of these controllers send: its id, a status (or button) byte, X and Y
// little-endian, and zeros up to `length` bytes.
inline Bytes pointReport(uint8_t id, uint8_t status, int x, int y, size_t length = 6)
{
    Bytes r(length, 0);
    r[0] = id;
    r[1] = status;
    put16(r, 2, x);
    put16(r, 4, y);
    return r;
}

struct ControlTransfer {
    enum { kKeptData = 64 };
    tp::sim::usb::Setup setup;
    uint8_t data[kKeptData] = {};  // OUT data as sent (its first kKeptData bytes)
    size_t dataLength = 0;

    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data, data + dataLength); }
};

class Controller : public tp::sim::UsbControllerEmulator {
public:
    enum : uint8_t { kClassInterfaceOut = 0x21, kSetReport = 0x09, kFeatureReport = 0x03 };
    enum { kKeptTransfers = 256 };

    // The record takes no memory while the device runs, so that what a handler allocates is
    // all a test counts.
    Controller() { m_transfers.reserve(kKeptTransfers); }

    int control(const tp::sim::usb::Setup& setup, uint8_t* data) override
    {
        const bool out = (setup.bmRequestType & 0x80) == 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_transfers.size() < kKeptTransfers) {
                ControlTransfer t;
                t.setup = setup;
                if (out && data) {
                    t.dataLength = setup.wLength < size_t(ControlTransfer::kKeptData)
                                       ? setup.wLength
                                       : size_t(ControlTransfer::kKeptData);
                    memcpy(t.data, data, t.dataLength);
                }
                m_transfers.push_back(t);
            }
        }
        if (setup.bmRequestType == kClassInterfaceOut && setup.bRequest == kSetReport &&
            (setup.wValue >> 8) == kFeatureReport)
            return setup.wLength;
        return tp::sim::UsbControllerEmulator::control(setup, data);
    }

    std::vector<ControlTransfer> transfers() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_transfers;
    }

private:
    mutable std::mutex m_lock;
    std::vector<ControlTransfer> m_transfers;
};

}  // namespace hid_default::emulation
