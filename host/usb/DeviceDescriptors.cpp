#include "host/usb/DeviceDescriptors.h"

#include <algorithm>

#include "host/hid/HidDescriptor.h"

namespace host {
namespace usb {

namespace {

uint16_t le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

void put16(Bytes& b, size_t at, unsigned v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

uint16_t DeviceDescriptors::vendor() const { return device.size() >= 18 ? le16(device, 8) : 0; }
uint16_t DeviceDescriptors::product() const { return device.size() >= 18 ? le16(device, 10) : 0; }
uint8_t DeviceDescriptors::maxPacketSize0() const
{
    return device.size() >= 8 && device[7] ? device[7] : 8;
}

bool parseConfiguration(const Bytes& config, std::vector<InterfaceInfo>& interfaces)
{
    interfaces.clear();
    if (config.size() < 9 || config[0] < 9 || config[1] != kDescConfiguration)
        return false;
    // wTotalLength says how long the whole configuration is: bytes beyond it are not part of
    // it, and a configuration that claims more than was sent is cut short. Either way the walk
    // never leaves the bytes at hand.
    const size_t claimed = le16(config, 2);
    if (claimed < config[0])
        return false;
    const size_t total = std::min<size_t>(config.size(), claimed);
    InterfaceInfo* current = nullptr;
    for (size_t at = 0; at < total;) {
        const size_t length = config[at];
        if (length < 2 || at + length > total)
            return false;
        const uint8_t type = config[at + 1];
        // The descriptors the walk reads fields of must be whole: a short one would lend its
        // endpoints to the interface before it, or be read past its end.
        if ((type == kDescInterface && length < 9) || (type == kDescHid && length < 9) ||
            (type == kDescEndpoint && length < 7))
            return false;
        if (type == kDescInterface) {
            InterfaceInfo i;
            i.offset = at;
            i.number = config[at + 2];
            i.alternate = config[at + 3];
            i.cls = config[at + 5];
            i.subclass = config[at + 6];
            i.protocol = config[at + 7];
            interfaces.push_back(i);
            current = &interfaces.back();
        } else if (type == kDescHid && current) {
            current->hidOffset = at;
            // The class descriptors follow in threes; the report descriptor's length with it.
            for (size_t d = at + 6; d + 2 < at + length; d += 3)
                if (config[d] == kDescHidReport)
                    current->reportLength = le16(config, d + 1);
        } else if (type == kDescEndpoint && current) {
            EndpointInfo e;
            e.offset = at;
            e.address = config[at + 2];
            e.attributes = config[at + 3];
            e.maxPacketSize = le16(config, at + 4);
            current->endpoints.push_back(e);
        }
        at += length;
    }
    return claimed <= config.size();
}

DeviceDescriptors hidDevice(uint16_t vendor, uint16_t product, const Bytes& reportDescriptor,
                            uint8_t interfaceProtocol)
{
    DeviceDescriptors d;
    d.device = {18, kDescDevice, 0x10, 0x01, 0, 0, 0, 8, 0, 0, 0, 0, 0x00, 0x01, 1, 2, 0, 1};
    put16(d.device, 8, vendor);
    put16(d.device, 10, product);

    hid::Descriptor parsed;
    uint32_t reportBytes = 0;
    if (parsed.parse(reportDescriptor.data(), reportDescriptor.size()))
        reportBytes = parsed.largestInputReportBytes();
    const unsigned packet = reportBytes < 8 ? 8 : reportBytes;

    d.configuration = {
        9,
        kDescConfiguration,
        0,
        0,
        1,
        1,
        0,
        0xA0,
        50,  // configuration
        9,
        kDescInterface,
        0,
        0,
        1,
        3,
        0,
        interfaceProtocol,
        0,  // HID interface
        9,
        kDescHid,
        0x11,
        0x01,
        0,
        1,
        kDescHidReport,
        0,
        0,  // HID 1.11
        7,
        kDescEndpoint,
        0x81,
        0x03,
        0,
        0,
        1,  // interrupt IN 1, 1 ms
    };
    put16(d.configuration, 2, static_cast<unsigned>(d.configuration.size()));
    put16(d.configuration, 9 + 9 + 7, static_cast<unsigned>(reportDescriptor.size()));
    put16(d.configuration, 9 + 9 + 9 + 4, packet);
    d.reports[0] = reportDescriptor;
    d.strings[0] = languagesDescriptor();
    return d;
}

Bytes stringDescriptor(const std::string& text)
{
    const size_t chars = text.size() < 126 ? text.size() : 126;
    Bytes b(2 + 2 * chars, 0);
    b[0] = static_cast<uint8_t>(b.size());
    b[1] = kDescString;
    for (size_t i = 0; i < chars; ++i)
        b[2 + 2 * i] = static_cast<uint8_t>(text[i]);
    return b;
}

Bytes languagesDescriptor() { return {4, kDescString, 0x09, 0x04}; }

}  // namespace usb
}  // namespace host
