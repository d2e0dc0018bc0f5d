/*
 * Gathers what the kernel knows of a hidraw node and serves feature-report control transfers on
 * it. queryHidraw opens the node and reads the report descriptor, ids and name through hidraw
 * ioctls. For a USB device it calls readUsbFacts, which walks sysfs from the hidraw class entry up
 * to the interface and USB device directories and takes the device's own descriptors, or builds
 * them from attributes in interfaceFromAttributes. describeHidraw and describeHidrawText work only
 * from the filled HidrawInfo. HidrawTransport maps class SET_REPORT and GET_REPORT of feature
 * reports onto the feature ioctls, and hidrawTransportFor builds one around a descriptor the
 * caller supplies.
 */
#include "host/usb/Hidraw.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "contract/PHUB_DEVICEPORT.h"
#include "util/Logger.h"

namespace host {
namespace usb {

namespace {

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

bool readAll(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    // Only a hard read error fails; an empty file gives true with empty text.
    return !in.bad();
}

// A sysfs attribute: its text without the trailing newline.
bool attribute(const std::string& path, std::string& value)
{
    if (!readAll(path, value))
        return false;
    // sysfs values end with a newline, so "Interrupt\n" becomes "Interrupt" and compares equal.
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return true;
}

// A number attribute in `base` (sysfs prints interface and endpoint fields in hex).
bool numberAttribute(const std::string& path, int base, unsigned long& value)
{
    std::string text;
    if (!attribute(path, text) || text.empty())
        return false;
    char* end = nullptr;
    // errno is cleared because strtoul reports overflow only through it. The number must fill the
    // whole text: "0a" in base 16 gives 10, while "0a x" fails.
    errno = 0;
    value = strtoul(text.c_str(), &end, base);
    return errno == 0 && end && *end == '\0';
}

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // A slash at position 0 also gives an empty result, so a path directly under "/" has no parent
    // here and readUsbFacts fails on it.
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

void put16(Bytes& b, size_t at, unsigned v)
{
    // Little-endian, as USB fields are: v = 0x0040 gives b[at] = 0x40 and b[at + 1] = 0x00.
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The configuration the device runs in, out of the device descriptor and every configuration
// that follow each other in the "descriptors" file; empty when there is none whole.
Bytes activeConfiguration(const std::string& raw, unsigned long active)
{
    Bytes first;
    // Configurations follow the device descriptor, each needing at least 9 header bytes. c[2..3]
    // is wTotalLength, the step to the next one, and c[5] is bConfigurationValue. A short header,
    // a wrong type or a length past the data stops the walk. With active 2 and configurations
    // valued 1 and 2, the second is returned; with no match, the first whole one.
    for (size_t at = PHUB_DEVICE_DESC_SIZE; at + 9 <= raw.size();) {
        const uint8_t* c = reinterpret_cast<const uint8_t*>(raw.data()) + at;
        const size_t total = static_cast<size_t>(c[2] | c[3] << 8);
        if (c[0] < 9 || c[1] != kDescConfiguration || total < 9 || at + total > raw.size())
            break;
        Bytes config(c, c + total);
        if (c[5] == active)
            return config;
        if (first.empty())
            first = config;
        at += total;
    }
    return first;
}

// Made up around the report descriptor where the device's own configuration is not at hand,
// with what sysfs tells of the interface and its interrupt IN endpoint. The layout is
// hidDevice's: interface descriptor at 9, endpoint descriptor at 27.
bool interfaceFromAttributes(const std::string& ifDir, HidrawInfo& info)
{
    // cls defaults to 3 so a missing bInterfaceClass still yields a HID interface; only
    // bInterfaceNumber is required.
    unsigned long number = 0, cls = 3, subclass = 0, protocol = 0;
    if (!numberAttribute(ifDir + "/bInterfaceNumber", 16, number))
        return false;
    numberAttribute(ifDir + "/bInterfaceClass", 16, cls);
    numberAttribute(ifDir + "/bInterfaceSubClass", 16, subclass);
    numberAttribute(ifDir + "/bInterfaceProtocol", 16, protocol);
    DeviceDescriptors d =
        hidDevice(info.vendor, info.product, info.reportDescriptor, static_cast<uint8_t>(protocol));
    // Offsets inside the interface descriptor: +2 bInterfaceNumber, +5 class, +6 subclass; the
    // protocol was already passed to hidDevice.
    d.configuration[9 + 2] = static_cast<uint8_t>(number);
    d.configuration[9 + 5] = static_cast<uint8_t>(cls);
    d.configuration[9 + 6] = static_cast<uint8_t>(subclass);
    // The first ep_ directory that is an interrupt IN endpoint with a readable address and packet
    // size fills the endpoint descriptor at 27 (+2 address, +4 wMaxPacketSize, +6 bInterval).
    // Without one, hidDevice's endpoint stays.
    for (const std::string& e : entries(ifDir)) {
        const std::string ep = ifDir + "/" + e;
        std::string type, direction;
        unsigned long address = 0, packet = 0, interval = 1;
        if (e.compare(0, 3, "ep_") != 0 || !attribute(ep + "/type", type) ||
            !attribute(ep + "/direction", direction) || type != "Interrupt" || direction != "in" ||
            !numberAttribute(ep + "/bEndpointAddress", 16, address) ||
            !numberAttribute(ep + "/wMaxPacketSize", 16, packet))
            continue;
        numberAttribute(ep + "/bInterval", 16, interval);
        d.configuration[27 + 2] = static_cast<uint8_t>(address);
        put16(d.configuration, 27 + 4, static_cast<unsigned>(packet));
        d.configuration[27 + 6] = static_cast<uint8_t>(interval);
        break;
    }
    // The report descriptor is keyed anew under the interface number read from sysfs, the number
    // answerStandard looks reports up by.
    d.reports.clear();
    d.reports[static_cast<int>(number)] = info.reportDescriptor;
    info.interfaceNumber = static_cast<int>(number);
    info.descriptors = d;
    return true;
}

const char* busName(uint32_t bus)
{
    switch (bus) {
    case BUS_USB:
        return "USB";
    case BUS_BLUETOOTH:
        return "Bluetooth";
    case BUS_VIRTUAL:
        return "virtual";
    case BUS_I2C:
        return "I2C";
    default:
        return nullptr;
    }
}

std::string hex(const uint8_t* data, size_t length)
{
    std::string text;
    char b[4];
    for (size_t i = 0; i < length; ++i) {
        snprintf(b, sizeof b, i ? " %02x" : "%02x", data[i]);
        text += b;
    }
    return text;
}

}  // namespace

bool readUsbFacts(const std::string& sysfs, const std::string& name, HidrawInfo& info)
{
    // Reset first, so a false return leaves usb false and the interface unknown; describeHidraw
    // then makes descriptors up.
    info.usb = false;
    info.interfaceNumber = -1;
    // The device link resolves to the HID device's directory. Its parent is the USB interface,
    // such as ".../1-2/1-2:1.0", and that one's parent is the USB device, ".../1-2".
    const std::string hidDir = realPath(sysfs + "/class/hidraw/" + name + "/device");
    const std::string ifDir = parentOf(hidDir);
    const std::string usbDir = parentOf(ifDir);
    unsigned long number = 0;
    if (hidDir.empty() || usbDir.empty() ||
        !numberAttribute(ifDir + "/bInterfaceNumber", 16, number))
        return false;

    std::string raw;
    unsigned long active = 0;
    // Base 10 here, unlike the hex interface fields. When unreadable, active stays 0, so
    // activeConfiguration returns the first whole configuration unless one has value 0.
    if (!numberAttribute(usbDir + "/bConfigurationValue", 10, active))
        active = 0;
    Bytes configuration;
    // The file must at least hold a device descriptor whose type byte matches; otherwise
    // configuration stays empty and the attribute path is taken.
    if (readAll(usbDir + "/descriptors", raw) && raw.size() >= PHUB_DEVICE_DESC_SIZE &&
        static_cast<uint8_t>(raw[1]) == kDescDevice)
        configuration = activeConfiguration(raw, active);
    if (configuration.empty()) {
        // No whole descriptors: what the interface's attributes tell.
        if (!interfaceFromAttributes(ifDir, info))
            return false;
        info.usb = true;
        return true;
    }

    DeviceDescriptors d;
    d.device.assign(raw.begin(), raw.begin() + PHUB_DEVICE_DESC_SIZE);
    d.configuration = configuration;
    d.reports[static_cast<int>(number)] = info.reportDescriptor;
    // The device's other HID interfaces: their report descriptors as the kernel read them.
    const std::string prefix = baseName(usbDir) + ":";
    for (const std::string& e : entries(usbDir)) {
        const std::string sibling = usbDir + "/" + e;
        unsigned long n = 0;
        if (e.compare(0, prefix.size(), prefix) != 0 || sibling == ifDir ||
            !numberAttribute(sibling + "/bInterfaceNumber", 16, n) || d.reports.count(int(n)))
            continue;
        // The first child of the sibling interface with a non-empty report_descriptor file gives
        // its report; an interface without one stays absent from reports.
        for (const std::string& h : entries(sibling)) {
            std::string report;
            if (readAll(sibling + "/" + h + "/report_descriptor", report) && !report.empty()) {
                d.reports[static_cast<int>(n)] = Bytes(report.begin(), report.end());
                break;
            }
        }
    }
    // The strings the device descriptor names, as the kernel fetched them.
    d.strings[0] = languagesDescriptor();
    const char* files[3] = {"manufacturer", "product", "serial"};
    for (int i = 0; i < 3; ++i) {
        // Device descriptor bytes 14, 15 and 16 are iManufacturer, iProduct and iSerialNumber. An
        // index of 0 means no string, and an unreadable file just leaves that string out.
        const uint8_t index = d.device[14 + i];
        std::string text;
        if (index != 0 && attribute(usbDir + "/" + files[i], text))
            d.strings[index] = stringDescriptor(text);
    }
    info.interfaceNumber = static_cast<int>(number);
    info.descriptors = d;
    info.usb = true;
    return true;
}

bool queryHidraw(const std::string& node, HidrawInfo& info, std::string* error,
                 const std::string& sysfs)
{
    info = HidrawInfo();
    info.node = node;
    const int fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before the message is built, since the string calls may change it.
        const int why = errno;
        setError(error, "cannot open " + node + ": " + strerror(why) +
                            (why == EACCES ? " (a udev rule or sudo gives access)" : ""));
        return false;
    }
    int size = 0;
    hidraw_report_descriptor descriptor;
    hidraw_devinfo devinfo;
    memset(&descriptor, 0, sizeof descriptor);
    memset(&devinfo, 0, sizeof devinfo);
    // HIDIOCGRDESC fills descriptor.value, which holds at most HID_MAX_DESCRIPTOR_SIZE bytes, so a
    // larger or negative size is treated as no hidraw node.
    bool ok =
        ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size >= 0 && size <= HID_MAX_DESCRIPTOR_SIZE;
    if (ok) {
        descriptor.size = static_cast<uint32_t>(size);
        ok = ioctl(fd, HIDIOCGRDESC, &descriptor) == 0 && ioctl(fd, HIDIOCGRAWINFO, &devinfo) == 0;
    }
    char name[256] = {};
    // The name is optional: a failing HIDIOCGRAWNAME leaves it empty without failing the query.
    // Passing sizeof name - 1 keeps a terminating zero.
    if (ok && ioctl(fd, HIDIOCGRAWNAME(sizeof name - 1), name) < 0)
        name[0] = '\0';
    // Taken before close, which may change errno, so the message names the ioctl's failure.
    const int why = errno;
    close(fd);
    if (!ok) {
        setError(error, node + " is not a hidraw node (" + strerror(why) + ")");
        return false;
    }
    info.bus = devinfo.bustype;
    info.vendor = static_cast<uint16_t>(devinfo.vendor);
    info.product = static_cast<uint16_t>(devinfo.product);
    info.name = name;
    info.reportDescriptor.assign(descriptor.value, descriptor.value + descriptor.size);
    const std::string real = realPath(node);
    // The sysfs lookup needs the kernel's "hidrawN" name, so a node reached through a symlink is
    // resolved first. readUsbFacts' result is ignored: on failure usb stays false.
    if (info.bus == BUS_USB)
        readUsbFacts(sysfs, baseName(real.empty() ? node : real), info);
    return true;
}

DeviceDescriptors describeHidraw(const HidrawInfo& info)
{
    if (info.usb)
        return info.descriptors;
    // The kernel's name becomes the product string, at the index the made-up device descriptor
    // gives iProduct.
    DeviceDescriptors d = hidDevice(info.vendor, info.product, info.reportDescriptor);
    if (!info.name.empty())
        d.strings[d.device[15]] = stringDescriptor(info.name);
    return d;
}

std::string describeHidrawText(const HidrawInfo& info)
{
    char ids[64];
    snprintf(ids, sizeof ids, "%04x:%04x", info.vendor, info.product);
    std::string text = ids;
    if (!info.name.empty())
        text += " \"" + info.name + "\"";
    const char* bus = busName(info.bus);
    // A uhid device gives, for example, 1234:5678 "Pad" on virtual: its descriptors made up around
    // the report descriptor (52 bytes). A USB device whose sysfs facts failed also gets "(no USB
    // facts in sysfs)".
    if (!info.usb) {
        char b[32];
        snprintf(b, sizeof b, "bus %u", info.bus);
        return text + " on " + (bus ? std::string(bus) : std::string(b)) +
               (info.bus == BUS_USB ? " (no USB facts in sysfs)" : "") +
               ": its descriptors made up around the report descriptor (" +
               std::to_string(info.reportDescriptor.size()) + " bytes)";
    }
    std::vector<InterfaceInfo> interfaces;
    parseConfiguration(info.descriptors.configuration, interfaces);
    text += " on USB, interface " + std::to_string(info.interfaceNumber);
    for (const InterfaceInfo& i : interfaces) {
        if (i.number != info.interfaceNumber)
            continue;
        char b[96];
        snprintf(b, sizeof b, " (class %u, subclass %u, protocol %u)", i.cls, i.subclass,
                 i.protocol);
        text += b;
        for (const EndpointInfo& e : i.endpoints) {
            // attributes & 3 == 3 selects the interrupt transfer type; only the first such IN
            // endpoint is named.
            if (e.in() && (e.attributes & 3) == 3) {
                snprintf(b, sizeof b, ", interrupt IN endpoint 0x%02x of %u bytes", e.address,
                         e.maxPacketSize);
                text += b;
                break;
            }
        }
        break;
    }
    return text + ", " + std::to_string(interfaces.size()) + " interface(s), report descriptor " +
           std::to_string(info.reportDescriptor.size()) + " bytes";
}

HidrawTransport::HidrawTransport(int fd, const std::string& node, int interfaceNumber)
    : m_fd(fd), m_node(node), m_interface(interfaceNumber)
{
}

int HidrawTransport::featureIoctl(bool set, uint8_t* buffer, size_t length)
{
    return ioctl(m_fd, set ? HIDIOCSFEATURE(length) : HIDIOCGFEATURE(length), buffer);
}

int HidrawTransport::transfer(USBControlBlock& block)
{
    enum : uint8_t {
        kClassInterfaceOut = 0x21,
        kClassInterfaceIn = 0xA1,
        kGetReport = 0x01,
        kSetReport = 0x09,
        kFeature = 3,
    };
    // 0x21 is a class request to an interface, host to device; 0xA1 is the same, device to host.
    // wValue's high byte is the report type, 3 for feature, and its low byte is the report id.
    const bool set = block.bmRequestType == kClassInterfaceOut && block.bRequest == kSetReport;
    const bool get = block.bmRequestType == kClassInterfaceIn && block.bRequest == kGetReport;
    if ((!set && !get) || block.wValue >> 8 != kFeature) {
        Logger::Instance()->DiagnosticString(
            oidInput, 2,
            "usb: %s: request %02x %02x %04x %04x %04x refused: a hidraw node takes only class "
            "SET_REPORT and GET_REPORT of feature reports",
            m_node.c_str(), block.bmRequestType, block.bRequest, block.wValue, block.wIndex,
            block.wLength);
        errno = EOPNOTSUPP;
        return -1;
    }
    // A mismatch is only logged: the node has one interface, so the request still goes to it.
    if (m_interface >= 0 && (block.wIndex & 0xFF) != m_interface)
        Logger::Instance()->DiagnosticString(
            oidInput, 1, "usb: %s: a request for interface %u goes to interface %d, the node's",
            m_node.c_str(), block.wIndex & 0xFF, m_interface);

    // The ioctls take the report id first; on the bus it comes first only when it is not 0.
    const uint8_t id = static_cast<uint8_t>(block.wValue);
    const size_t length = block.wLength;
    // SET with id 0 and wLength 8 gives a 9-byte buffer: a 0 id, then the 8 data bytes. SET with
    // id 5 copies the data as is, its first byte already being the id. GET puts the id in
    // buffer[0] either way.
    const size_t skip = id == 0 ? 1 : 0;
    std::vector<uint8_t> buffer(length + skip > 0 ? length + skip : 1, 0);
    if (set)
        memcpy(&buffer[skip], block.data, length);
    if (!set || id == 0)
        buffer[0] = id;
    const int done = featureIoctl(set, buffer.data(), buffer.size());
    if (done < 0) {
        const int why = errno;
        Logger::Instance()->DiagnosticString(oidInput, 1, "usb: %s: %s feature report %u: %s",
                                             m_node.c_str(), set ? "SET_REPORT" : "GET_REPORT", id,
                                             strerror(why));
        // A failure goes back as a negative errno in count, EIO when errno is 0, while transfer
        // itself returns 0 as on success.
        block.count = -(why ? why : EIO);
        return 0;
    }
    if (set) {
        // The data stage went out whole; it stays in the block for the caller's echo.
        block.count = static_cast<int32_t>(length);
        return 0;
    }
    // GET_REPORT: the report as the device sent it, without a report id of 0.
    size_t got = static_cast<size_t>(done) > skip ? static_cast<size_t>(done) - skip : 0;
    if (got > length)
        got = length;
    memcpy(block.data, &buffer[skip], got);
    block.count = static_cast<int32_t>(got);
    Logger::Instance()->DiagnosticString(oidInput, 0, "usb: %s: GET_REPORT feature %u: %s",
                                         m_node.c_str(), id, hex(block.data, got).c_str());
    return 0;
}

std::function<std::shared_ptr<ControlTransport>(int)> hidrawTransportFor(const HidrawInfo& info)
{
    // Node and interface number are copied into the lambda, so it does not refer to info once this
    // returns; the descriptor comes later from the caller.
    const std::string node = info.node;
    const int interfaceNumber = info.interfaceNumber;
    return [node, interfaceNumber](int fd) -> std::shared_ptr<ControlTransport> {
        return std::make_shared<HidrawTransport>(fd, node, interfaceNumber);
    };
}

}  // namespace usb
}  // namespace host
