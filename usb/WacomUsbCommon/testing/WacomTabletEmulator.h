#pragma once
// An emulated Wacom pen display for the tablet handlers: a HID device with the table row's
// device descriptor and a vendor pen report 2 of ten bytes. It acknowledges the HID
// SET_REPORT requests (the handler's pen modes, and what a PC gets through) and answers
// GET_REPORT with the feature report last set. It keeps them in place: a request allocates
// nothing that outlives it.

#include <errno.h>
#include <stdint.h>
#include <string.h>

#include <mutex>

#include "sim/controllers/UsbEmulator.h"
#include "usb/WacomUsbCommon/WacomReport.h"

namespace wacom {

class TabletEmulator : public tp::sim::UsbControllerEmulator {
public:
    typedef tp::sim::usb::Bytes Bytes;

    // `device`: the table row's 18-byte device descriptor.
    TabletEmulator(const Bytes& device, const char* product) : m_device(device), m_product(product)
    {
    }

    host::usb::DeviceDescriptors descriptors() const override
    {
        // Pen report 2: nine vendor bytes after the id; feature reports 2 (the pen mode) and 8.
        static const Bytes kReportDescriptor = {
            0x05, 0x0D, 0x09, 0x02, 0xA1, 0x01,  // Digitizer, Pen, application
            0x85, 0x02, 0x06, 0x00, 0xFF,        //   report 2, vendor page
            0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95,
            0x09, 0x81, 0x02, 0x09, 0x02, 0x95, 0x01, 0xB1, 0x02,  //   feature 2: one byte, the mode
            0x85, 0x08, 0x09, 0x03, 0x95, 0x04, 0xB1, 0x02,        // feature 8: four bytes
            0xC0,
        };
        host::usb::DeviceDescriptors d = host::usb::hidDevice(
            m_device.size() >= 12 ? m_device[8] | m_device[9] << 8 : 0,
            m_device.size() >= 12 ? m_device[10] | m_device[11] << 8 : 0, kReportDescriptor);
        d.device = m_device;
        d.strings[1] = host::usb::stringDescriptor("Wacom Co.,Ltd.");
        d.strings[2] = host::usb::stringDescriptor(m_product);
        return d;
    }

    int control(const tp::sim::usb::Setup& setup, uint8_t* data) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const uint8_t id = static_cast<uint8_t>(setup.wValue);
        if (setup.bmRequestType == kSetReportType && setup.bRequest == kSetReport) {
            Feature& f = m_features[id];
            f.length = setup.wLength < sizeof f.bytes ? setup.wLength : sizeof f.bytes;
            memcpy(f.bytes, data, f.length);
            return setup.wLength;
        }
        if (setup.bmRequestType == 0xA1 && setup.bRequest == 0x01) {  // GET_REPORT
            const Feature& f = m_features[id];
            if (!f.length)
                return -EPIPE;  // never set
            const size_t n = f.length < setup.wLength ? f.length : setup.wLength;
            memcpy(data, f.bytes, n);
            return static_cast<int>(n);
        }
        return UsbControllerEmulator::control(setup, data);
    }

    // The PC's driver on an attached PC: it sets the pen mode itself (feature reports 2 and
    // 8), which the handler keeps from the tablet, then reads feature report 2 back from it.
    std::vector<tp::sim::usb::PcRequest> pcProtocol() const override
    {
        auto setReport = [](uint16_t value, const Bytes& data) {
            tp::sim::usb::PcRequest r;
            r.setup.bmRequestType = kSetReportType;
            r.setup.bRequest = kSetReport;
            r.setup.wValue = value;
            r.setup.wIndex = kPenModeInterface;
            r.setup.wLength = static_cast<uint16_t>(data.size());
            r.data = data;
            return r;
        };
        tp::sim::usb::PcRequest get;
        get.setup.bmRequestType = 0xA1;
        get.setup.bRequest = 0x01;
        get.setup.wValue = 0x0302;
        get.setup.wIndex = kPenModeInterface;
        get.setup.wLength = 2;
        return {setReport(0x0302, {0x02, 0x00}), setReport(0x0308, {0x08, 0x00, 0x00, 0x00, 0x00}),
                get};
    }

private:
    Bytes m_device;
    const char* m_product;
    struct Feature {
        size_t length = 0;
        uint8_t bytes[8] = {};
    };
    std::mutex m_lock;
    Feature m_features[256];  // by report id
};

}  // namespace wacom
