#ifndef HOST_USB_HIDRAW_H
#define HOST_USB_HIDRAW_H

// A HID device of a Linux PC's kernel, bound through its hidraw node (/dev/hidrawN) as the
// panel's USB device layer binds a touch controller:
//
//   - what the layer fetched at enumeration comes from the kernel: the report descriptor
//     (HIDIOCGRDESC), the ids and the bus (HIDIOCGRAWINFO), the name (HIDIOCGRAWNAME) and,
//     for a device on USB, its device and configuration descriptors and strings from sysfs
//     (the USB device's "descriptors" file, read as the device sent them). A device that is
//     not on USB (uhid, Bluetooth, I2C) has no configuration: one is made up around its
//     report descriptor, as for a recording (hidDevice);
//   - reports are read from the node itself, one input report per read;
//   - the plug-in's control transfers go through HidrawTransport: class SET_REPORT and
//     GET_REPORT of feature reports become HIDIOCSFEATURE and HIDIOCGFEATURE, every other
//     request is refused (EOPNOTSUPP) with one line in the log naming it.
//
//   host::usb::HidrawInfo info;
//   if (!host::usb::queryHidraw("/dev/hidraw0", info, &error)) ...
//   host::usb::DeviceDescriptors d = host::usb::describeHidraw(info);
//   options.controlTransport = host::usb::hidrawTransportFor(info);
//   auto device = host::usb::attach(d, info.node, options, &error);

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>

#include "host/usb/ControlTransport.h"
#include "host/usb/DeviceDescriptors.h"

namespace host {
namespace usb {

struct HidrawInfo {
    std::string node;  // /dev/hidrawN
    uint32_t bus = 0;  // the kernel's bus type (BUS_USB 3, BUS_VIRTUAL 6, ...)
    uint16_t vendor = 0;
    uint16_t product = 0;
    std::string name;        // the kernel's name of the device
    Bytes reportDescriptor;  // of the node's interface

    // From sysfs, for a device on USB (usb false otherwise, and for a USB device whose
    // facts could not be read: then the rest is made up as for any other bus).
    bool usb = false;
    int interfaceNumber = -1;  // the node's interface; -1 when unknown
    DeviceDescriptors descriptors;
};

// Reads what the kernel tells of the device at `node`; `sysfs` is where sysfs is mounted
// (tests pass a tree of their own). False with one line in *error when the node cannot be
// opened or is not a hidraw node.
bool queryHidraw(const std::string& node, HidrawInfo& info, std::string* error,
                 const std::string& sysfs = "/sys");

// The USB facts of hidraw device `name` ("hidraw0") from sysfs at `sysfs`: fills usb,
// interfaceNumber and descriptors (the node's report descriptor, info.reportDescriptor, for
// its interface; those of the device's other HID interfaces from their report_descriptor
// files; the strings from the manufacturer, product and serial files). False, leaving usb
// false, when the device is not on USB or its facts cannot be read.
bool readUsbFacts(const std::string& sysfs, const std::string& name, HidrawInfo& info);

// The descriptors the device layer works from: the device's own on USB, else made up.
DeviceDescriptors describeHidraw(const HidrawInfo& info);

// "0596:0500 on USB, interface 0, ..." for touchhost's first line about the device.
std::string describeHidrawText(const HidrawInfo& info);

// Control transfers on a hidraw node: class SET_REPORT and GET_REPORT of feature reports
// through the feature ioctls, the data stage as on the bus (a report id other than 0 is its
// first byte). Everything else is refused with errno EOPNOTSUPP.
class HidrawTransport : public ControlTransport {
public:
    HidrawTransport(int fd, const std::string& node, int interfaceNumber);
    int transfer(USBControlBlock& block) override;

protected:
    // HIDIOCSFEATURE (set) or HIDIOCGFEATURE on the node: buffer[0] is the report id; the
    // ioctl's result (bytes, or -1 with errno). Tests replace it.
    virtual int featureIoctl(bool set, uint8_t* buffer, size_t length);

private:
    int m_fd;
    std::string m_node;
    int m_interface;
};

// For AttachOptions::controlTransport: a HidrawTransport on the raw device's descriptor.
std::function<std::shared_ptr<ControlTransport>(int)> hidrawTransportFor(const HidrawInfo& info);

}  // namespace usb
}  // namespace host

#endif
