// What the device layer makes of a device's descriptors: the walk over a configuration
// descriptor, and the port and interface records built from it.

#include <gtest/gtest.h>

#include <memory>

#include "host/usb/DeviceDescriptors.h"
#include "host/usb/PortRecord.h"

namespace {

using host::usb::Bytes;
using host::usb::DeviceDescriptors;
using host::usb::InterfaceInfo;
using host::usb::parseConfiguration;
using host::usb::PortRecord;

// Joins byte vectors in order; a configuration is built this way, with its descriptors laid end to
// end.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A standard 9-byte interface descriptor (type 4). cls defaults to 3, the HID class, and the
// alternate setting, subclass, protocol and string index are 0.
Bytes interfaceDescriptor(uint8_t number, uint8_t endpoints, uint8_t cls = 3)
{
    return {9, 4, number, 0, endpoints, cls, 0, 0, 0};
}

// A 9-byte HID class descriptor (type 0x21) that announces one report descriptor (type 0x22), with
// its length stored low byte first.
Bytes hidDescriptor(uint16_t reportLength)
{
    return {9,
            0x21,
            0x11,
            0x01,
            0,
            1,
            0x22,
            static_cast<uint8_t>(reportLength),
            static_cast<uint8_t>(reportLength >> 8)};
}

// A 7-byte endpoint descriptor (type 5) for an interrupt endpoint, with the packet size stored low
// byte first.
Bytes endpointDescriptor(uint8_t address, uint16_t packet)
{
    return {7, 5, address, 3, static_cast<uint8_t>(packet), static_cast<uint8_t>(packet >> 8), 10};
}

// A configuration descriptor whose wTotalLength is `total` (-1: the bytes that follow it).
Bytes configuration(uint8_t interfaces, const Bytes& body, int total = -1)
{
    // The 9-byte header is prepended before the size is known, so bytes 2 and 3 (wTotalLength, low
    // byte first) are patched afterwards. With kTouchInterface the default comes to 9 + 25 = 34.
    Bytes c = cat({{9, 2, 0, 0, interfaces, 1, 0, 0xA0, 50}, body});
    const size_t t = total < 0 ? c.size() : static_cast<size_t>(total);
    c[2] = static_cast<uint8_t>(t);
    c[3] = static_cast<uint8_t>(t >> 8);
    return c;
}

const Bytes kTouchInterface =
    cat({interfaceDescriptor(0, 1), hidDescriptor(0x12F), endpointDescriptor(0x81, 8)});
// A mouse-like interface with an OUT and an IN endpoint of one number, then a touch interface.
const Bytes kTwoInterfaces = cat({interfaceDescriptor(0, 2, 0xFF), endpointDescriptor(0x02, 64),
                                  endpointDescriptor(0x82, 64), interfaceDescriptor(1, 1),
                                  hidDescriptor(0x40), endpointDescriptor(0x83, 16)});

// whole is what parseConfiguration should return. endpoints holds, for each interface left in the
// vector, how many endpoints the walk gathered.
struct WalkCase {
    const char* name;
    Bytes bytes;
    bool whole;
    std::vector<size_t> endpoints;  // per interface found
};

TEST(ParseConfiguration, WalksWholeConfigurationsAndStopsAtEveryKindOfDamage)
{
    // good is 34 bytes: the header, an interface, a HID descriptor and an endpoint. The cases
    // below cut or mislabel it at each point the walk must check.
    const Bytes good = configuration(1, kTouchInterface);
    // A class descriptor that claims 0 bytes: stepping by its length would never advance, so the
    // walk must stop there.
    Bytes zeroInside = configuration(1, cat({interfaceDescriptor(0, 1), {0, 0x24, 1, 2, 3}}));
    // A descriptor that claims 1 byte is shorter than its own length and type fields.
    Bytes oneInside = configuration(1, cat({interfaceDescriptor(0, 1), {1, 0x24}}));
    Bytes shortHead = good;
    shortHead[0] = 4;  // the configuration descriptor itself claims 4 bytes
    // Cut points against good's 34 bytes: at 18 the interface ends exactly, so the walk is whole
    // with no endpoints; at 30 the endpoint spanning bytes 27 to 34 is cut; 40 claims six bytes
    // that were never sent, yet the one endpoint already read is kept.
    const WalkCase cases[] = {
        {"one HID interface", good, true, {1}},
        {"two interfaces, OUT and IN endpoints", configuration(2, kTwoInterfaces), true, {2, 1}},
        {"a class descriptor of unknown type is stepped over",
         configuration(
             1, cat({interfaceDescriptor(0, 1), {5, 0x24, 0, 1, 2}, endpointDescriptor(0x81, 8)})),
         true,
         {1}},
        {"bytes beyond wTotalLength are not part of it", cat({good, {0, 0, 7}}), true, {1}},
        {"wTotalLength ends early on a descriptor boundary",
         configuration(1, kTouchInterface, 18),
         true,
         {0}},
        {"empty", {}, false, {}},
        {"shorter than a configuration descriptor",
         Bytes(good.begin(), good.begin() + 8),
         false,
         {}},
        {"not a configuration descriptor", kTouchInterface, false, {}},
        {"configuration descriptor shorter than 9 bytes", shortHead, false, {}},
        {"wTotalLength 0", configuration(1, kTouchInterface, 0), false, {}},
        {"wTotalLength within the configuration descriptor",
         configuration(1, kTouchInterface, 5),
         false,
         {}},
        {"wTotalLength claims more than was sent",
         configuration(1, kTouchInterface, 40),
         false,
         {1}},
        {"truncated inside the last descriptor", Bytes(good.begin(), good.end() - 3), false, {0}},
        {"wTotalLength cuts a descriptor", configuration(1, kTouchInterface, 30), false, {0}},
        {"a zero-length descriptor", zeroInside, false, {0}},
        {"a one-byte descriptor", oneInside, false, {0}},
        {"an interface descriptor shorter than 9 bytes",
         configuration(1, cat({{7, 4, 0, 0, 1, 3, 0}, endpointDescriptor(0x81, 8)})),
         false,
         {}},
        {"an endpoint descriptor shorter than 7 bytes",
         configuration(1, cat({interfaceDescriptor(0, 1), {5, 5, 0x81, 3, 8}})),
         false,
         {0}},
        {"a HID descriptor shorter than 9 bytes",
         configuration(1, cat({interfaceDescriptor(0, 1),
                               {6, 0x21, 0x11, 0x01, 0, 1},
                               endpointDescriptor(0x81, 8)})),
         false,
         {0}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three stale entries go in first; every case expects the vector to hold only what this
        // walk found.
        std::vector<InterfaceInfo> interfaces(3);  // stale entries must go
        EXPECT_EQ(parseConfiguration(c.bytes, interfaces), c.whole);
        ASSERT_EQ(interfaces.size(), c.endpoints.size());
        for (size_t i = 0; i < interfaces.size(); ++i)
            EXPECT_EQ(interfaces[i].endpoints.size(), c.endpoints[i]) << "interface " << i;
    }
}

TEST(ParseConfiguration, ReadsTheFieldsOfInterfacesHidAndEndpointDescriptors)
{
    const Bytes config = configuration(2, kTwoInterfaces);
    std::vector<InterfaceInfo> interfaces;
    ASSERT_TRUE(parseConfiguration(config, interfaces));
    ASSERT_EQ(interfaces.size(), 2u);

    const InterfaceInfo& vendor = interfaces[0];
    // Interface 0 starts right after the 9-byte configuration header.
    EXPECT_EQ(vendor.offset, 9u);
    EXPECT_EQ(vendor.cls, 0xFF);
    // hidOffset and reportLength stay 0 for an interface without a HID descriptor.
    EXPECT_EQ(vendor.hidOffset, 0u);
    EXPECT_EQ(vendor.reportLength, 0);
    // Both endpoints share number 2. Bit 7 of the address gives the direction, so 0x02 is OUT and
    // 0x82 is IN.
    EXPECT_FALSE(vendor.endpoints[0].in());
    EXPECT_TRUE(vendor.endpoints[1].in());
    EXPECT_EQ(vendor.endpoints[1].number(), 2);

    const InterfaceInfo& touch = interfaces[1];
    EXPECT_EQ(touch.number, 1);
    EXPECT_EQ(touch.cls, 3);
    // The HID descriptor follows the header (9), interface 0 (9), its two endpoints (7 each) and
    // interface 1 (9), so its offset is 41.
    EXPECT_EQ(touch.hidOffset, 9u + 9 + 7 + 7 + 9);
    EXPECT_EQ(touch.reportLength, 0x40);
    ASSERT_EQ(touch.endpoints.size(), 1u);
    EXPECT_EQ(touch.endpoints[0].address, 0x83);
    EXPECT_EQ(touch.endpoints[0].maxPacketSize, 16);
    // offset points at the endpoint descriptor inside config, and byte 2 of that descriptor is the
    // address.
    EXPECT_EQ(config[touch.endpoints[0].offset + 2], 0x83);
}

TEST(HidDevice, DescribesOneHidInterfaceSizedByItsLargestReport)
{
    // Report id 1 with 12 data bytes: 13 bytes on the wire.
    const Bytes report = {0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x01,
                          0x75, 0x08, 0x95, 0x0C, 0x81, 0x02, 0xC0};
    // The trailing 2 becomes the interface protocol, as checked below.
    const DeviceDescriptors d = host::usb::hidDevice(0x04E7, 0x0022, report, 2);
    EXPECT_EQ(d.vendor(), 0x04E7);
    EXPECT_EQ(d.product(), 0x0022);
    std::vector<InterfaceInfo> interfaces;
    ASSERT_TRUE(parseConfiguration(d.configuration, interfaces));
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].protocol, 2);
    EXPECT_EQ(interfaces[0].reportLength, report.size());
    ASSERT_EQ(interfaces[0].endpoints.size(), 1u);
    EXPECT_EQ(interfaces[0].endpoints[0].address, 0x81);
    // The packet size is the largest input report: the id byte plus 12 data bytes gives 13.
    EXPECT_EQ(interfaces[0].endpoints[0].maxPacketSize, 13);
    EXPECT_EQ(d.reports.at(0), report);

    // A descriptor that does not parse still gets the smallest packet a HID device has.
    const DeviceDescriptors junk = host::usb::hidDevice(1, 2, {0xFF});
    // A one-byte report descriptor yields no report size, so the packet size falls back to 8.
    ASSERT_TRUE(parseConfiguration(junk.configuration, interfaces));
    EXPECT_EQ(interfaces[0].endpoints[0].maxPacketSize, 8);
}

DeviceDescriptors twoInterfaceDevice()
{
    DeviceDescriptors d;
    d.device = {18, 1, 0x00, 0x02, 0, 0, 0, 0x40, 0x34, 0x12, 0x78, 0x56, 0, 1, 1, 2, 0, 1};
    // Three interfaces: kTwoInterfaces, then interface 2, whose IN endpoint 0x84 comes before its
    // OUT endpoint 0x04. That is the reverse of the order used for interface 0's endpoint 2.
    d.configuration =
        configuration(3, cat({kTwoInterfaces, interfaceDescriptor(2, 2),
                              endpointDescriptor(0x84, 8), endpointDescriptor(0x04, 8)}));
    // reports is keyed by interface number. Entry 2 is empty, and entry 20 names an interface the
    // configuration lacks.
    d.reports[0] = {0x05, 0x01, 0x09, 0x02};
    d.reports[1] = {0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0xC0};
    d.reports[2] = {};                   // fetched nothing
    d.reports[20] = {0x05, 0x01, 0xC0};  // no interface 20
    return d;
}

TEST(PortRecord, EndpointRecordsAreByNumberAndKeepTheInEndpoint)
{
    PortRecord record(twoInterfaceDevice());
    ASSERT_TRUE(record.wellFormed());
    const PHUB_DEVICEPORT& p = *record.port();
    // Endpoint 2: OUT came first, IN wins; endpoint 4: IN came first and stays.
    ASSERT_NE(p.endpoint(2), nullptr);
    EXPECT_EQ(p.endpoint(2)[2], 0x82);
    ASSERT_NE(p.endpoint(4), nullptr);
    EXPECT_EQ(p.endpoint(4)[2], 0x84);
    // Endpoint 3 is interface 1's 0x83, whose packet size is 16.
    EXPECT_EQ(p.endpointPacketSize(3), 16);
    // No descriptor uses endpoint number 1, and 16 lies outside the 0 to 15 that a USB endpoint
    // number allows.
    EXPECT_EQ(p.endpoint(1), nullptr);
    EXPECT_EQ(p.endpoint(16), nullptr);

    ASSERT_EQ(record.interfaces().size(), 3u);
    const __INTERFACE__& first = record.interfaces()[0];
    // if_eps lists an interface's endpoint numbers, so both of interface 0's endpoints give 2, and
    // the slot after the last one holds 0.
    EXPECT_EQ(first.if_eps[0], 2);
    EXPECT_EQ(first.if_eps[1], 2);
    EXPECT_EQ(first.if_eps[2], 0);
    EXPECT_EQ(record.interfaces()[1].if_eps[0], 3);
    EXPECT_EQ(record.interfaces()[2].if_eps[0], 4);
}

TEST(PortRecord, TheControlEndpointIsMadeUpFromTheDeviceDescriptor)
{
    struct Case {
        Bytes device;
        uint8_t packet;
    } cases[] = {
        {twoInterfaceDevice().device, 0x40},
        {Bytes{18, 1, 0x10, 0x01, 0, 0, 0, 0}, 8},  // bMaxPacketSize0 0 is no size
        {Bytes{18, 1}, 8},                          // not even that byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.packet));
        DeviceDescriptors d = twoInterfaceDevice();
        d.device = c.device;
        PortRecord record(d);
        // In USB, endpoint 0 has no descriptor of its own, so the record makes one up. It is 7
        // bytes of type 5 with address 0, and byte 4 holds the packet size from the device
        // descriptor's bMaxPacketSize0, or 8 when that byte is 0 or missing.
        ASSERT_NE(record.port()->endpoint(0), nullptr);
        EXPECT_EQ(Bytes(record.port()->endpoint(0), record.port()->endpoint(0) + 7),
                  (Bytes{7, 5, 0, 0, c.packet, 0, 0}));
    }
}

TEST(PortRecord, ReportDescriptorsAreFiledByInterfaceNumber)
{
    const DeviceDescriptors d = twoInterfaceDevice();
    PortRecord record(d);
    const PHUB_DEVICEPORT& p = *record.port();
    // Interfaces 0 and 1 have non-empty descriptors, and each must come back byte for byte with
    // its length.
    for (int iface : {0, 1}) {
        uint32_t length = 0;
        const unsigned char* bytes = p.reportDescriptor(iface, &length);
        ASSERT_NE(bytes, nullptr) << iface;
        EXPECT_EQ(Bytes(bytes, bytes + length), d.reports.at(iface));
    }
    // The length starts at 99 to prove that a lookup finding an empty descriptor writes 0 to it.
    uint32_t length = 99;
    EXPECT_EQ(p.reportDescriptor(2, &length), nullptr);  // empty
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(p.reportDescriptor(3, &length), nullptr);  // no such interface
    // No slot from 3 up may hold a descriptor, so entry 20 was not filed anywhere.
    for (int i = 3; i < PHUB_MAX_INTERFACES; ++i)
        EXPECT_EQ(p.report_desc[i], nullptr) << i;  // interface 20's stays out of the record
}

TEST(PortRecord, QuirksEditCopiesNotTheDescriptorsAndTheRecordOutlivesItsBuilder)
{
    // Declared outside the block so that it still holds the port after the PortRecord that made it
    // is destroyed.
    boost::shared_ptr<PHUB_DEVICEPORT> port;
    {
        auto record = std::make_unique<PortRecord>(twoInterfaceDevice());
        const Bytes& config = record->descriptors().configuration;
        const InterfaceInfo& touch = record->interfaceInfo()[1];
        unsigned char* copy = record->interfaces()[1].if_desc;
        // The interface record's if_desc is a copy: it equals interface 1's 9 bytes in the
        // configuration but lies outside that buffer.
        EXPECT_EQ(Bytes(copy, copy + 9), Bytes(&config[touch.offset], &config[touch.offset] + 9));
        EXPECT_TRUE(copy < config.data() || copy >= config.data() + config.size());
        copy[PHUB_IF_CLASS] = 0;  // as the Ilitek quirk does
        copy[PHUB_IF_PROTOCOL] = 3;
        // The configuration still shows class 3, so the edit touched only the copy.
        EXPECT_EQ(config[touch.offset + PHUB_IF_CLASS], 3);

        port = record->port();
        ASSERT_NE(port->dev_desc, nullptr);
        ASSERT_NE(port->dev_desc2, nullptr);
        // dev_desc and dev_desc2 are separate copies, so an edit to dev_desc2 must leave dev_desc
        // as the device sent it.
        EXPECT_NE(port->dev_desc, port->dev_desc2);
        port->dev_desc2[PHUB_DD_MANUFACTURER] = 0;  // as the taken-over quirks do
        EXPECT_EQ(port->dev_desc[PHUB_DD_MANUFACTURER], 1);

        // The call returns -1 while no interface record is typed PHUB_IF_TOUCH. Once interface 1
        // is, it returns 1 and stores that in the port's touch_if.
        EXPECT_EQ(record->settleTouchInterface(), -1);
        record->interfaces()[1].type = PHUB_IF_TOUCH;
        EXPECT_EQ(record->settleTouchInterface(), 1);
        EXPECT_EQ(port->touch_if, 1);
        // The table is asked with the descriptor as the device sent it, not the edited copy.
        EXPECT_EQ(record->touchInterfaceDescriptor(), &config[touch.offset]);
    }
    // The raw device keeps the port record after the layer's builder is gone.
    EXPECT_EQ(port->dev_desc[PHUB_DD_VENDOR], 0x34);
    // After the PortRecord is gone, the endpoints, the made-up control endpoint and the report
    // descriptors can still be read through the shared port.
    EXPECT_EQ(port->endpoint(2)[2], 0x82);
    EXPECT_EQ(port->endpoint(0)[4], 0x40);
    uint32_t length = 0;
    EXPECT_EQ(port->reportDescriptor(1, &length)[0], 0x05);
    EXPECT_EQ(length, 7u);
}

TEST(PortRecord, AShortDeviceDescriptorOrAMalformedConfigurationLeavesGapsNotDanglers)
{
    DeviceDescriptors d = twoInterfaceDevice();
    // 17 bytes is one short of the 18 the descriptor declares, so neither device copy is made.
    d.device.resize(17);
    // 9 + 9 + 7 + 3 = 28 bytes: the header, interface 0, its OUT endpoint 0x02, and 3 bytes of the
    // IN endpoint 0x82.
    d.configuration.resize(9 + 9 + 7 + 3);  // cut inside the second endpoint
    PortRecord record(d);
    EXPECT_FALSE(record.wellFormed());
    EXPECT_EQ(record.port()->dev_desc, nullptr);
    EXPECT_EQ(record.port()->dev_desc2, nullptr);
    ASSERT_EQ(record.interfaces().size(), 1u);  // what came before the fault
    EXPECT_EQ(record.interfaces()[0].if_eps[0], 2);
    // With 0x82 cut, endpoint 2 is the OUT endpoint that was read before the fault.
    EXPECT_EQ(record.port()->endpoint(2)[2], 0x02);
    // Interface 1 was never reached, so it has no report descriptor; a null length pointer is
    // accepted.
    EXPECT_EQ(record.port()->reportDescriptor(1, nullptr), nullptr);
}

}  // namespace
