// A HID device bound through a Linux hidraw node: control transfers mapped onto the feature
// ioctls (and through Send_Setup), and the device's USB facts read from a sysfs tree.

#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "contract/ZorlanRawUSBDevice.h"
#include "host/usb/Hidraw.h"

namespace {

using host::usb::Bytes;

// The node's feature ioctls answered from here.
class FakeTransport : public host::usb::HidrawTransport {
public:
    // Fake descriptor -1. Every feature request is answered by the featureIoctl override below.
    FakeTransport() : HidrawTransport(-1, "/dev/hidraw9", 0) {}

    // One ioctl as received: its direction and a copy of the buffer taken before any GET answer is
    // copied in.
    struct Call {
        bool set;
        Bytes buffer;
    };
    std::vector<Call> calls;
    Bytes answer;      // GET: the bytes the ioctl hands back, report id first
    int failWith = 0;  // nonzero: the ioctl fails with this errno

protected:
    // The buffer is recorded first, so a GET's record shows what the transport prepared: the
    // report id first and zeros after it. A SET reports the whole length as sent. A GET copies
    // min(answer size, length) bytes and returns that count; for example, a 2-byte answer to an
    // 8-byte buffer returns 2. A nonzero failWith sets errno and returns -1, as a failing ioctl
    // would.
    int featureIoctl(bool set, uint8_t* buffer, size_t length) override
    {
        calls.push_back({set, Bytes(buffer, buffer + length)});
        if (failWith) {
            errno = failWith;
            return -1;
        }
        if (set)
            return static_cast<int>(length);
        const size_t n = answer.size() < length ? answer.size() : length;
        memcpy(buffer, answer.data(), n);
        return static_cast<int>(n);
    }
};

// The block is zeroed first, so count starts at 0 and any data bytes not supplied stay 0. Data is
// copied into the block only for requests that carry some.
USBControlBlock block(uint8_t type, uint8_t request, uint16_t value, uint16_t length,
                      const Bytes& data = {})
{
    USBControlBlock b;
    memset(&b, 0, sizeof b);
    b.bmRequestType = type;
    b.bRequest = request;
    b.wValue = value;
    b.wLength = length;
    if (!data.empty())
        memcpy(b.data, data.data(), data.size());
    return b;
}

// The data bytes a transfer left in the block. A count of 0 or a negative error count gives
// nothing.
Bytes blockData(const USBControlBlock& b)
{
    return b.count > 0 ? Bytes(b.data, b.data + b.count) : Bytes();
}

TEST(HidrawTransport, FeatureReportsGoThroughTheIoctlsWithTheReportIdFirst)
{
    // wValue carries the report type in its high byte (3 = feature) and the report id in its low
    // byte. With id 0, a SET gets a 0x00 prefixed for the ioctl while count stays at wLength. A
    // GET uses a buffer one byte longer than wLength, and the answer's leading 0x00 is dropped
    // from the data. With an id, the buffer is wLength bytes with the id first. A short answer
    // sets count to the bytes actually received, 2 of 8.
    struct Case {
        const char* what;
        USBControlBlock request;
        Bytes answer;       // what the node hands back to a GET
        Bytes ioctlBuffer;  // what the ioctl was given
        int32_t count;
        Bytes data;  // the block's data afterwards (IN data, or the OUT echo)
    } cases[] = {
        {"SET_REPORT of feature 0x11",
         block(0x21, 0x09, 0x0311, 3, {0x11, 0x02, 0x00}),
         {},
         {0x11, 0x02, 0x00},
         3,
         {0x11, 0x02, 0x00}},
        {"SET_REPORT of a device without report ids",
         block(0x21, 0x09, 0x0300, 2, {0x05, 0x06}),
         {},
         {0x00, 0x05, 0x06},
         2,
         {0x05, 0x06}},
        {"GET_REPORT of feature 2",
         block(0xA1, 0x01, 0x0302, 4),
         {0x02, 0xAA, 0xBB, 0xCC},
         {0x02, 0x00, 0x00, 0x00},
         4,
         {0x02, 0xAA, 0xBB, 0xCC}},
        {"GET_REPORT without report ids: the id byte is not data",
         block(0xA1, 0x01, 0x0300, 2),
         {0x00, 0xAA, 0xBB},
         {0x00, 0x00, 0x00},
         2,
         {0xAA, 0xBB}},
        {"GET_REPORT answered short",
         block(0xA1, 0x01, 0x0305, 8),
         {0x05, 0x01},
         Bytes(8, 0x00),
         2,
         {0x05, 0x01}},
    };
    cases[2].ioctlBuffer[0] = 0x02;
    // Case 4's expected buffer was built as eight zeros, so its report id byte is filled in here.
    cases[4].ioctlBuffer[0] = 0x05;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTransport t;
        t.answer = c.answer;
        // transfer returns 0 for a handled request; the outcome is in count and data.
        ASSERT_EQ(t.transfer(c.request), 0);
        ASSERT_EQ(t.calls.size(), 1u);
        // SET_REPORT (0x09) must use the set ioctl and GET_REPORT (0x01) the get ioctl.
        EXPECT_EQ(t.calls[0].set, c.request.bRequest == 0x09);
        EXPECT_EQ(t.calls[0].buffer, c.ioctlBuffer);
        EXPECT_EQ(c.request.count, c.count);
        EXPECT_EQ(blockData(c.request), c.data);
    }
}

TEST(HidrawTransport, OtherRequestsAreRefusedWithoutReachingTheNode)
{
    // Only feature-report SET_REPORT and GET_REPORT class requests go through. The last entry has
    // the SET_REPORT request number and a feature wValue, but its bmRequestType is vendor type, so
    // it is refused too.
    const USBControlBlock requests[] = {
        block(0x21, 0x0A, 0x0000, 0),                // SET_IDLE
        block(0x21, 0x09, 0x0201, 2, {0x01, 0x01}),  // SET_REPORT of an output report
        block(0xA1, 0x01, 0x0101, 8),                // GET_REPORT of an input report
        block(0x80, 0x06, 0x0100, 18),               // GET_DESCRIPTOR
        block(0x40, 0x09, 0x0311, 2),                // a vendor request that looks like one
    };
    for (USBControlBlock r : requests) {
        SCOPED_TRACE(testing::Message() << std::hex << int(r.bmRequestType) << " "
                                        << int(r.bRequest) << " " << r.wValue);
        FakeTransport t;
        // errno is cleared first, so a value left over from earlier calls cannot satisfy the
        // check.
        errno = 0;
        EXPECT_EQ(t.transfer(r), -1);
        EXPECT_EQ(errno, EOPNOTSUPP);
        EXPECT_TRUE(t.calls.empty());
    }
}

TEST(HidrawTransport, ADeviceThatRefusesShowsAsAFailedTransfer)
{
    FakeTransport t;
    t.failWith = EPIPE;
    USBControlBlock r = block(0x21, 0x09, 0x0311, 3, {0x11, 0x02, 0x00});
    // A refusal by the device still counts as a handled transfer: it returns 0 and puts the
    // negative errno in count.
    EXPECT_EQ(t.transfer(r), 0);
    EXPECT_EQ(r.count, -EPIPE);
}

// Send_Setup hands the block to the transport registered for the raw device's descriptor,
// and to the node's ioctl again once it is removed.
TEST(HidrawTransport, SendSetupGoesThroughTheRegisteredTransport)
{
    // /dev/null supplies a real descriptor that keys the transport registration and backs the raw
    // device.
    const int fd = open("/dev/null", O_RDWR);
    ASSERT_GE(fd, 0);
    auto transport = std::make_shared<FakeTransport>();
    transport->answer = {0x02, 0x10, 0x20};
    host::usb::setControlTransport(fd, transport);
    ZorlanRawUSBDevice device(1, boost::shared_ptr<PHUB_DEVICEPORT>(), fd);

    LECB request;
    memset(&request, 0, sizeof request);
    request.bmRequestType = 0xA1;
    request.bRequest = 0x01;
    request.wValue = 0x0302;
    request.wLength = 3;
    unsigned char reply[8] = {};
    // A GET_REPORT of feature 2 through Send_Setup returns the 3 bytes and copies them into reply.
    EXPECT_EQ(device.Send_Setup(&request, reply), 3);
    EXPECT_EQ(Bytes(reply, reply + 3), (Bytes{0x02, 0x10, 0x20}));

    // The transport refuses SET_IDLE, which Send_Setup reports as a negative return with errno
    // EOPNOTSUPP.
    request.bmRequestType = 0x21;
    request.bRequest = 0x0A;
    errno = 0;
    EXPECT_LT(device.Send_Setup(&request, reply), 0);
    EXPECT_EQ(errno, EOPNOTSUPP);

    // Unregistering drops the registry's reference: a use_count of 1 means only this test still
    // holds the fake.
    host::usb::setControlTransport(fd, nullptr);
    EXPECT_EQ(host::usb::controlTransport(fd), nullptr);
    EXPECT_EQ(transport.use_count(), 1);
    // Without a transport the call falls through to /dev/null. The fake's call count staying at 1
    // shows it was not reached.
    EXPECT_LT(device.Send_Setup(&request, reply), 0);  // /dev/null knows no control transfers
    EXPECT_EQ(transport->calls.size(), 1u);
    close(fd);
}

// A sysfs tree of a two-interface USB touch screen; the hidraw node is interface 1's.
class Sysfs : public ::testing::Test {
protected:
    // Builds the tree under a fresh temporary folder. The USB device directory holds interface
    // 1.1, whose HID directory is the hidraw node's device link, and interface 1.0 with its own
    // HID directory and a 4-byte report descriptor file. info is set as a node query would leave
    // it, before readUsbFacts fills in the USB part.
    void SetUp() override
    {
        // On tmpfs where there is one: a 32-bit program under qemu-user cannot list a folder
        // of a file system whose directory cookies are 64-bit (ext4, overlayfs).
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string name = std::string(base) + "/hidraw-sysfs-XXXXXX";
            // mkdtemp rewrites the X's in place, so it is given the string's own writable buffer.
            if (mkdtemp(&name[0])) {
                root = name;
                break;
            }
        }
        ASSERT_FALSE(root.empty());
        usb = root + "/devices/pci0000:00/usb1/1-1";
        touch = usb + "/1-1:1.1";
        hid = touch + "/0003:0596:0500.0002";
        mkdirs(hid);
        mkdirs(usb + "/1-1:1.0/0003:0596:0500.0001");
        mkdirs(root + "/class/hidraw/hidraw1");
        // The node's device link points at the HID directory; the USB facts are found from there.
        ASSERT_EQ(symlink(hid.c_str(), (root + "/class/hidraw/hidraw1/device").c_str()), 0);
        write(touch + "/bInterfaceNumber", "01\n");
        write(usb + "/1-1:1.0/bInterfaceNumber", "00\n");
        write(usb + "/1-1:1.0/0003:0596:0500.0001/report_descriptor",
              std::string("\x05\x01\x09\x02", 4));
        info.vendor = 0x0596;
        info.product = 0x0500;
        info.bus = BUS_USB;
        info.reportDescriptor = {0x05, 0x0D, 0x09, 0x04};
    }
    // Removes the whole temporary tree; the path is quoted for the shell.
    void TearDown() override { system(("rm -rf '" + root + "'").c_str()); }

    static void mkdirs(const std::string& path) { system(("mkdir -p '" + path + "'").c_str()); }
    static void write(const std::string& path, const std::string& text)
    {
        // Binary mode writes the text byte for byte, which the raw descriptor blobs need.
        std::ofstream(path, std::ios::binary) << text;
    }

    // Device descriptor (strings 1, 2, 3) and two configurations of one interface pair each.
    static std::string descriptors()
    {
        // Standard 18-byte USB device descriptor. Vendor 0x0596 and product 0x0500 are
        // little-endian, string indices are 1, 2 and 3, and the last byte announces 2
        // configurations.
        const uint8_t device[18] = {18,   1,    0x00, 0x02, 0,    0, 0, 64, 0x96,
                                    0x05, 0x00, 0x05, 0x01, 0x00, 1, 2, 3,  2};
        std::string raw(reinterpret_cast<const char*>(device), 18);
        // Configurations 1 and 2 differ only in bConfigurationValue (byte 5) and in endpoint
        // 0x82's packet size, 16 against 64. The total length is 50 = 9 + 9 + 9 + 7 + 9 + 7.
        for (uint8_t value = 1; value <= 2; ++value) {
            const uint8_t config[] = {
                9,     2,    50,   0,    2,
                value, 0,    0xA0, 50,  // configuration
                9,     4,    0,    0,    1,
                3,     1,    2,    0,  // interface 0: mouse
                9,     0x21, 0x11, 0x01, 0,
                1,     0x22, 4,    0,  // HID
                7,     5,    0x81, 3,    8,
                0,     10,  // EP 1 IN, 8 bytes
                9,     4,    1,    0,    1,
                3,     0,    0,    0,  // interface 1: touch
                7,     5,    0x82, 3,    static_cast<uint8_t>(value == 2 ? 64 : 16),
                0,     1,  // EP 2 IN
            };
            raw.append(reinterpret_cast<const char*>(config), sizeof config);
        }
        return raw;
    }

    std::string root, usb, touch, hid;
    host::usb::HidrawInfo info;
};

TEST_F(Sysfs, TheDevicesOwnDescriptorsInTheActiveConfiguration)
{
    write(usb + "/descriptors", descriptors());
    write(usb + "/bConfigurationValue", "2\n");
    write(usb + "/manufacturer", "3M\n");
    write(usb + "/product", "MicroTouch\n");
    // The node's interface is found from bInterfaceNumber "01" in the interface directory above
    // the HID directory.
    ASSERT_TRUE(host::usb::readUsbFacts(root, "hidraw1", info));
    EXPECT_TRUE(info.usb);
    EXPECT_EQ(info.interfaceNumber, 1);
    const host::usb::DeviceDescriptors d = host::usb::describeHidraw(info);
    EXPECT_EQ(d.vendor(), 0x0596);
    ASSERT_EQ(d.configuration.size(), 50u);
    // Byte 5 is bConfigurationValue, so the configuration handed back is the active one, 2, not
    // the first in the file.
    EXPECT_EQ(d.configuration[5], 2);  // the active one
    std::vector<host::usb::InterfaceInfo> interfaces;
    ASSERT_TRUE(host::usb::parseConfiguration(d.configuration, interfaces));
    ASSERT_EQ(interfaces.size(), 2u);
    // 64 rather than 16 confirms that the endpoint comes from configuration 2.
    EXPECT_EQ(interfaces[1].endpoints.at(0).maxPacketSize, 64);
    // Interface 1's report descriptor is the node's; interface 0's from its sysfs file.
    EXPECT_EQ(d.reports.at(1), info.reportDescriptor);
    EXPECT_EQ(d.reports.at(0), (Bytes{0x05, 0x01, 0x09, 0x02}));
    EXPECT_EQ(d.strings.at(1), host::usb::stringDescriptor("3M"));
    EXPECT_EQ(d.strings.at(2), host::usb::stringDescriptor("MicroTouch"));
    EXPECT_EQ(d.strings.count(3), 0u);  // no serial file
    EXPECT_NE(host::usb::describeHidrawText(info).find(
                  "on USB, interface 1 (class 3, subclass 0, protocol 0), interrupt IN "
                  "endpoint 0x82 of 64 bytes"),
              std::string::npos)
        << host::usb::describeHidrawText(info);
}

TEST_F(Sysfs, WithoutDescriptorsTheInterfacesAttributesDescribeIt)
{
    write(touch + "/bInterfaceClass", "03\n");
    write(touch + "/bInterfaceSubClass", "00\n");
    write(touch + "/bInterfaceProtocol", "02\n");
    mkdirs(touch + "/ep_82");
    write(touch + "/ep_82/type", "Interrupt\n");
    write(touch + "/ep_82/direction", "in\n");
    write(touch + "/ep_82/bEndpointAddress", "82\n");
    write(touch + "/ep_82/wMaxPacketSize", "0040\n");
    write(touch + "/ep_82/bInterval", "04\n");
    ASSERT_TRUE(host::usb::readUsbFacts(root, "hidraw1", info));
    const host::usb::DeviceDescriptors d = host::usb::describeHidraw(info);
    std::vector<host::usb::InterfaceInfo> interfaces;
    ASSERT_TRUE(host::usb::parseConfiguration(d.configuration, interfaces));
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].number, 1);
    EXPECT_EQ(interfaces[0].protocol, 2);
    ASSERT_EQ(interfaces[0].endpoints.size(), 1u);
    EXPECT_EQ(interfaces[0].endpoints[0].address, 0x82);
    EXPECT_EQ(interfaces[0].endpoints[0].maxPacketSize, 64);
    EXPECT_EQ(d.reports.at(1), info.reportDescriptor);
}

TEST_F(Sysfs, ADeviceNotOnUsbIsMadeUpAroundItsReportDescriptor)
{
    // uhid's devices hang below a virtual misc device, which has no interface number.
    std::string virt = root + "/devices/virtual/misc/uhid/0006:1234:5678.0003";
    mkdirs(virt);
    mkdirs(root + "/class/hidraw/hidraw2");
    ASSERT_EQ(symlink(virt.c_str(), (root + "/class/hidraw/hidraw2/device").c_str()), 0);
    // A node whose device sits below no USB interface, and a node that does not exist, both give
    // false and leave info.usb unset.
    EXPECT_FALSE(host::usb::readUsbFacts(root, "hidraw2", info));
    EXPECT_FALSE(host::usb::readUsbFacts(root, "hidraw7", info));  // no such node
    EXPECT_FALSE(info.usb);
    info.bus = BUS_VIRTUAL;
    info.name = "touch";
    // Made-up descriptors reuse info's vendor, put the report descriptor at interface 0 and give
    // the device name as string 2.
    const host::usb::DeviceDescriptors d = host::usb::describeHidraw(info);
    EXPECT_EQ(d.vendor(), 0x0596);
    EXPECT_EQ(d.reports.at(0), info.reportDescriptor);
    EXPECT_EQ(d.strings.at(2), host::usb::stringDescriptor("touch"));
    EXPECT_NE(host::usb::describeHidrawText(info).find("on virtual: its descriptors made up"),
              std::string::npos);
}

TEST(Hidraw, ANodeThatIsNotHidrawIsNamed)
{
    host::usb::HidrawInfo info;
    std::string error;
    EXPECT_FALSE(host::usb::queryHidraw("/dev/null", info, &error));
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix; the open error carries
    // the system's reason after the colon.
    EXPECT_EQ(error.rfind("/dev/null is not a hidraw node", 0), 0u) << error;
    EXPECT_FALSE(host::usb::queryHidraw("/nonexistent/hidraw0", info, &error));
    EXPECT_EQ(error.rfind("cannot open /nonexistent/hidraw0: ", 0), 0u) << error;
}

}  // namespace
