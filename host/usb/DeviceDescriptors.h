#ifndef HOST_USB_DEVICEDESCRIPTORS_H
#define HOST_USB_DEVICEDESCRIPTORS_H

// What the host's USB device layer fetched from a device when it was enumerated, bytes as
// the device sent them, and the walk over a configuration descriptor.
//
// Every walk is bounded by the bytes at hand: a descriptor that claims more than it holds, a
// length of 0 or 1, an interface, HID or endpoint descriptor too short for its fields, or a
// wTotalLength beyond the bytes sent, ends the walk (false) without reading past the end.

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace host {
namespace usb {

typedef std::vector<uint8_t> Bytes;

enum : uint8_t {
    kDescDevice = 1,
    kDescConfiguration = 2,
    kDescString = 3,
    kDescInterface = 4,
    kDescEndpoint = 5,
    kDescHid = 0x21,
    kDescHidReport = 0x22,
};

struct DeviceDescriptors {
    Bytes device;                  // the 18-byte device descriptor
    Bytes configuration;           // the whole configuration: interfaces, HID, endpoints
    std::map<int, Bytes> reports;  // HID report descriptor of each interface number
    std::map<int, Bytes> strings;  // string descriptors by index (index 0: the languages)

    uint16_t vendor() const;  // 0 without a whole device descriptor
    uint16_t product() const;
    uint8_t maxPacketSize0() const;  // the control endpoint's packet size (8 when unknown)
};

struct EndpointInfo {
    size_t offset = 0;  // of its 7-byte descriptor in the configuration
    uint8_t address = 0;
    uint8_t attributes = 0;
    uint16_t maxPacketSize = 0;
    int number() const { return address & 0x0F; }
    bool in() const { return (address & 0x80) != 0; }
};

struct InterfaceInfo {
    size_t offset = 0;  // of its 9-byte descriptor in the configuration
    uint8_t number = 0;
    uint8_t alternate = 0;
    uint8_t cls = 0, subclass = 0, protocol = 0;
    size_t hidOffset = 0;       // of its HID descriptor; 0 when it has none
    uint16_t reportLength = 0;  // report descriptor length the HID descriptor announces
    std::vector<EndpointInfo> endpoints;
};

// The interfaces of a configuration descriptor, with their endpoints and HID descriptors.
// False when the bytes are not a whole configuration (the interfaces found before the
// fault are still returned). Bytes beyond wTotalLength are not part of the configuration.
bool parseConfiguration(const Bytes& configuration, std::vector<InterfaceInfo>& interfaces);

// A device with one HID interface, as a recording or a simple emulator describes it: the
// ids, the report descriptor and an interrupt IN endpoint 1 whose packet size is the largest
// input report (at least 8 bytes). `interfaceProtocol` is the HID boot protocol (0 none).
DeviceDescriptors hidDevice(uint16_t vendor, uint16_t product, const Bytes& reportDescriptor,
                            uint8_t interfaceProtocol = 0);

// A string descriptor of an ASCII text (UTF-16LE on the bus); the languages descriptor
// (US English) for index 0.
Bytes stringDescriptor(const std::string& text);
Bytes languagesDescriptor();

}  // namespace usb
}  // namespace host

#endif
