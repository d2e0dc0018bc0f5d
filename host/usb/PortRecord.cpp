#include "host/usb/PortRecord.h"

#include <string.h>

namespace host {
namespace usb {

namespace {

// Deletes the port record and lets go of the bytes it points into.
struct PortDeleter {
    boost::shared_ptr<void> storage;
    void operator()(PHUB_DEVICEPORT* port) const { delete port; }
};

}  // namespace

PortRecord::PortRecord(const DeviceDescriptors& descriptors)
    : m_storage(new Storage), m_wellFormed(false)
{
    Storage& s = *m_storage;
    s.descriptors = descriptors;
    m_wellFormed = parseConfiguration(s.descriptors.configuration, m_interfaces);

    m_port.reset(new PHUB_DEVICEPORT, PortDeleter{m_storage});
    PHUB_DEVICEPORT& p = *m_port;

    Bytes& device = s.descriptors.device;
    if (device.size() >= PHUB_DEVICE_DESC_SIZE) {
        s.deviceCopy.assign(device.begin(), device.begin() + PHUB_DEVICE_DESC_SIZE);
        p.dev_desc = device.data();
        p.dev_desc2 = s.deviceCopy.data();
    }

    // The control endpoint's descriptor as the layer makes it up from the device descriptor.
    s.controlEndpoint = {
        PHUB_ENDPOINT_DESC_SIZE, kDescEndpoint, 0, 0, s.descriptors.maxPacketSize0(), 0, 0};
    p.ep_desc[0] = s.controlEndpoint.data();

    // Interface records point at copies (the table's quirks rewrite class and protocol).
    s.interfaceCopies.resize(m_interfaces.size() * PHUB_INTERFACE_DESC_SIZE);
    Bytes& config = s.descriptors.configuration;
    for (size_t i = 0; i < m_interfaces.size(); ++i) {
        const InterfaceInfo& info = m_interfaces[i];
        uint8_t* copy = &s.interfaceCopies[i * PHUB_INTERFACE_DESC_SIZE];
        memcpy(copy, &config[info.offset], PHUB_INTERFACE_DESC_SIZE);
        __INTERFACE__ record;
        record.if_desc = copy;
        size_t e = 0;
        for (const EndpointInfo& ep : info.endpoints) {
            if (e < PHUB_MAX_ENDPOINTS)
                record.if_eps[e++] = ep.number();
            // An IN and an OUT endpoint may share a number: the record keeps the IN one.
            if (ep.number() > 0 && (!p.ep_desc[ep.number()] || ep.in()))
                p.ep_desc[ep.number()] = &config[ep.offset];
        }
        m_interfaceRecords.push_back(record);
        if (info.number < PHUB_MAX_INTERFACES) {
            auto report = s.descriptors.reports.find(info.number);
            if (report != s.descriptors.reports.end() && !report->second.empty()) {
                p.report_desc[info.number] = report->second.data();
                p.report_desc_len[info.number] = static_cast<uint32_t>(report->second.size());
            }
        }
    }
}

int PortRecord::settleTouchInterface()
{
    for (size_t i = 0; i < m_interfaceRecords.size(); ++i) {
        if (m_interfaceRecords[i].type == PHUB_IF_TOUCH) {
            // One quirk names the touch interface itself; the others leave it to the layer.
            if (m_port->touch_if == 0)
                m_port->touch_if = m_interfaces[i].number;
            return m_port->touch_if;
        }
    }
    return -1;
}

const uint8_t* PortRecord::touchInterfaceDescriptor() const
{
    for (size_t i = 0; i < m_interfaces.size(); ++i)
        if (m_interfaces[i].number == m_port->touch_if)
            return &m_storage->descriptors.configuration[m_interfaces[i].offset];
    return nullptr;
}

}  // namespace usb
}  // namespace host
