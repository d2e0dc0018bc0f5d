#ifndef HOST_USB_PORTRECORD_H
#define HOST_USB_PORTRECORD_H

// The device layer's records of one attached device, built from its descriptors: the port
// record (PHUB_DEVICEPORT) the driver table classifies and the handlers read, and one
// interface record per interface for checkQuirks. The records point into copies of the
// descriptors that this object owns, so they stay valid as long as it (or the port record,
// which is shared with the raw device) lives.

#include <boost/shared_ptr.hpp>
#include <vector>

#include "contract/PHUB_DEVICEPORT.h"
#include "host/usb/DeviceDescriptors.h"

namespace host {
namespace usb {

class PortRecord {
public:
    explicit PortRecord(const DeviceDescriptors& descriptors);

    const boost::shared_ptr<PHUB_DEVICEPORT>& port() const { return m_port; }
    std::vector<__INTERFACE__>& interfaces() { return m_interfaceRecords; }
    const std::vector<InterfaceInfo>& interfaceInfo() const { return m_interfaces; }
    const DeviceDescriptors& descriptors() const { return m_storage->descriptors; }
    bool wellFormed() const { return m_wellFormed; }

    // After the driver table classified the interfaces: the touch interface is the first one
    // it marked as touch. Its number goes into the port record; -1 when there is none.
    int settleTouchInterface();
    // The touch interface's descriptor (9 bytes) as the device sent it, before any quirk
    // edited the interface record's copy; null when there is no touch interface.
    const uint8_t* touchInterfaceDescriptor() const;

private:
    // The bytes the records point into, kept by the port record's deleter as well.
    struct Storage {
        DeviceDescriptors descriptors;
        Bytes deviceCopy;       // dev_desc2: the layer's second copy
        Bytes interfaceCopies;  // 9 bytes per interface (checkQuirks may edit)
        Bytes controlEndpoint;  // endpoint 0 has no descriptor on the bus
    };

    boost::shared_ptr<Storage> m_storage;
    boost::shared_ptr<PHUB_DEVICEPORT> m_port;
    std::vector<InterfaceInfo> m_interfaces;
    std::vector<__INTERFACE__> m_interfaceRecords;
    bool m_wellFormed;
};

}  // namespace usb
}  // namespace host

#endif
