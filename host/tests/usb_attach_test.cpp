// Plugging a USB touch controller into the host: the driver table classifies and names the
// driver, the map names the plug-in, the handler is created on the device node and bound, and
// it reads until the device goes away. The real table, map and plug-ins of the build; the
// device is a simulated node.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "contract/ZorlanRawUSBDevice.h"
#include "contract/ZorlanTouchHandler.h"
#include "host/TouchSink.h"
#include "host/usb/UsbHost.h"
#include "sim/usb/SimulatedUsb.h"

namespace {

using host::usb::AttachOptions;
using host::usb::Bytes;
using host::usb::DeviceDescriptors;
using tp::sim::usb::SimulatedDevice;

// Eight-byte IntelliTouch reports: two constant bytes, X and Y, pressure, a pad byte.
const Bytes kEloReport = {0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x03,
                          0x05, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x01, 0x09,
                          0x30, 0x81, 0x02, 0x09, 0x31, 0x81, 0x02, 0x05, 0x0D, 0x09, 0x30, 0x26,
                          0xFF, 0x00, 0x75, 0x08, 0x81, 0x02, 0x95, 0x01, 0x81, 0x03, 0xC0};
// Report id 1, a status byte, X and Y.
const Bytes kIrTouchReport = {0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x01, 0x06, 0x00,
                              0xFF, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                              0x95, 0x01, 0x81, 0x02, 0x05, 0x01, 0x26, 0xFF, 0x7F, 0x75,
                              0x10, 0x09, 0x30, 0x81, 0x02, 0x09, 0x31, 0x81, 0x02, 0xC0};

// The Elo IntelliTouch with the device descriptor of its table row.
DeviceDescriptors elo()
{
    // hidDevice builds a whole descriptor set from the ids and the report descriptor. The lines
    // below then overwrite the device descriptor and string 1, so the table can match this device
    // by its row's descriptors and not by its ids alone.
    DeviceDescriptors d = host::usb::hidDevice(0x04E7, 0x0022, kEloReport);
    d.device = {0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0xE7,
                0x04, 0x22, 0x00, 0x16, 0x01, 0x01, 0x02, 0x03, 0x01};
    d.strings[1] = host::usb::stringDescriptor("Elo TouchSystems, Inc.");
    return d;
}

// Each test starts from these options, which point at the plug-ins and the table library of the
// build, and changes at most one field.
AttachOptions options()
{
    AttachOptions o;
    o.pluginDir = TP_PLUGIN_DIR;
    o.driverTable = TP_BINARY_DIR "/lib/libsupported-touch-drivers.so";
    return o;
}

bool exists(const std::string& path)
{
    // A successful stat is taken as existence; the kind of file is not checked.
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// One expected outcome: name labels the trace, driver is what the table should name, and plugin is
// what the map should turn that driver into.
struct Choice {
    const char* name;
    DeviceDescriptors descriptors;
    const char* driver;
    const char* plugin;
};

TEST(UsbAttach, TheTableChoosesThePluginThroughTheMap)
{
    const Choice cases[] = {
        {"Elo by its row's descriptors", elo(), "ZorlanEloIntelliTouchDefaultUsbHandler",
         "EloIntelliTouchDefaultUsbHandler"},
        // Not the row's device descriptor: the ids alone find the row.
        {"IRTouch by its ids", host::usb::hidDevice(0x6615, 0x0001, kIrTouchReport),
         "Zorlan_595A_0001", "ZorlanIRTouchHandler"},
    };
    for (const Choice& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedDevice node;
        std::string error;
        // attach returns null on any failure and leaves a one-line reason in error, which the
        // assertion below prints.
        auto device = host::usb::attach(c.descriptors, node.node(), options(), &error);
        ASSERT_NE(device, nullptr) << error;
        EXPECT_EQ(device->driverName(), c.driver);
        EXPECT_EQ(device->pluginName(), c.plugin);
        ASSERT_NE(device->handler(), nullptr);
        EXPECT_TRUE(device->bound());
        // The table's quirks made interface 0 the touch interface on endpoint 1.
        const PHUB_DEVICEPORT& port = *device->record().port();
        EXPECT_EQ(port.touch_present, 1);
        EXPECT_EQ(port.touch_ep, 1);
        EXPECT_EQ(port.touch_if, 0);
        // The raw device must hand out the very port record the attach built; the two are compared
        // by address, not by content.
        EXPECT_EQ(device->raw()->getDevicePort().get(), &port);
        // Both rows expect an eight-byte touch report.
        EXPECT_EQ(device->raw()->touch_report_size(), 8u);
        // -1 would mean the simulated node was never opened.
        EXPECT_NE(device->raw()->getFd(), -1);
        EXPECT_NE(device->raw()->stringPresent[0], 0);  // the languages
    }
}

TEST(UsbAttach, ADeviceNotInTheTableGetsTheDefaultDriversPlugin)
{
    // The ids 1234:5678 match no table row, so the attach has to fall back to the table's default
    // driver.
    SimulatedDevice node;
    std::string error;
    auto device = host::usb::attach(host::usb::hidDevice(0x1234, 0x5678, kEloReport), node.node(),
                                    options(), &error);
    // The default plug-in may not be built, so which branch runs depends on whether its file
    // exists in the plug-in directory.
    if (exists(TP_PLUGIN_DIR "/ZorlanDefaultUsbHandler.so")) {
        ASSERT_NE(device, nullptr) << error;
        EXPECT_EQ(device->pluginName(), "ZorlanDefaultUsbHandler");
        return;
    }
    // Not built yet: the error says which device and which choice failed.
    EXPECT_EQ(device, nullptr);
    // rfind with position 0 can match only at the start, so comparing its result to 0 is a prefix
    // test; the message may go on after the plug-in name.
    EXPECT_EQ(error.rfind("1234:5678 is not in the touch-driver table; default driver "
                          "ZorlanDefaultUsbHandler: cannot load plug-in ZorlanDefaultUsbHandler",
                          0),
              0u)
        << error;
}

TEST(UsbAttach, AForcedPluginServesWhateverTheTableSays)
{
    SimulatedDevice node;
    AttachOptions o = options();
    // Forcing the plug-in bypasses the map, even though the table would pick the Elo driver.
    o.plugin = "ZorlanIRTouchHandler";
    std::string error;
    auto device = host::usb::attach(elo(), node.node(), o, &error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->pluginName(), "ZorlanIRTouchHandler");
    // With a forced plug-in no driver name is reported, yet the next check shows that the table's
    // classification still ran.
    EXPECT_EQ(device->driverName(), "");
    EXPECT_EQ(device->record().port()->touch_present, 1) << "the table still classified it";
}

TEST(UsbAttach, ANameTheMapLacksIsServedByTheDefaultDriversPlugin)
{
    // The process id in the name keeps concurrent runs of this test from writing the same file.
    const std::string map = "/tmp/usb_attach_test_" + std::to_string(getpid()) + ".map";
    // The map lists only the default driver. The Elo driver's name is missing, so the attach must
    // use the default's entry, which here points at the IRTouch plug-in.
    std::ofstream(map) << "ZorlanDefaultUsbHandler  ZorlanIRTouchHandler  # stands in\n";
    SimulatedDevice node;
    AttachOptions o = options();
    o.driverMap = map;
    std::string error;
    auto device = host::usb::attach(elo(), node.node(), o, &error);
    // The file is removed before the first ASSERT, because a failing ASSERT returns from the test
    // and would leave the file behind.
    unlink(map.c_str());
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->driverName(), "ZorlanEloIntelliTouchDefaultUsbHandler");
    EXPECT_EQ(device->pluginName(), "ZorlanIRTouchHandler");
}

TEST(UsbAttach, FailsWithOneLineSayingWhy)
{
    // A map holding only a comment loads, but it names neither the Elo driver nor the default.
    const std::string emptyMap = "/tmp/usb_attach_test_empty_" + std::to_string(getpid());
    std::ofstream(emptyMap) << "# nothing\n";
    SimulatedDevice node;
    const struct {
        const char* name;
        AttachOptions options;
        std::string node;
        std::string error;  // how it starts
    } cases[] = {
        {"a plug-in that is not USB",
         [] {
             AttachOptions o = options();
             o.plugin = HOST_FIXTURE_DIR "/FixtureSerial.so";
             return o;
         }(),
         node.node(), "plug-in " HOST_FIXTURE_DIR "/FixtureSerial.so is not a USB plug-in"},
        {"no such plug-in",
         [] {
             AttachOptions o = options();
             o.plugin = "NoSuchUsbHandler";
             return o;
         }(),
         node.node(), "cannot load plug-in NoSuchUsbHandler"},
        {"no map",
         [] {
             AttachOptions o = options();
             o.driverMap = "/nonexistent/touch-driver-plugins.map";
             return o;
         }(),
         node.node(), "cannot read /nonexistent/touch-driver-plugins.map"},
        {"a map without the driver or the default",
         [&] {
             AttachOptions o = options();
             o.driverMap = emptyMap;
             return o;
         }(),
         node.node(),
         "04e7:0022: driver ZorlanEloIntelliTouchDefaultUsbHandler: neither it nor the default "
         "driver has a plug-in in " +
             emptyMap},
        {"no table",
         [] {
             AttachOptions o = options();
             o.driverTable = "/nonexistent/libsupported-touch-drivers.so";
             return o;
         }(),
         node.node(), "cannot load the touch-driver table: /nonexistent"},
        {"a node that cannot be opened", options(), "/dev/tp-usb-sim/gone",
         "cannot open /dev/tp-usb-sim/gone: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto device = host::usb::attach(elo(), c.node, c.options, &error);
        EXPECT_EQ(device, nullptr);
        // Each message is checked only for how it starts and for having no newline.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // EXPECT failures do not return, so this cleanup is reached after every case.
    unlink(emptyMap.c_str());
}

// Collects touches as text lines. touch is called from the handler's reading thread while the test
// thread reads lines, so both hold the mutex.
class Touches : public host::TouchSink {
public:
    void touch(const host::TouchReport& t) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Each touch becomes "down X Y" or "up X Y", built from the raw coordinates.
        m_lines.push_back(std::string(t.down ? "down " : "up ") + std::to_string(t.raw.x) + " " +
                          std::to_string(t.raw.y));
    }
    // Returns a copy taken under the lock, so the caller can compare it without holding the mutex.
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

TEST(UsbAttach, TheHandlerReadsOnAThreadOfItsOwnUntilTheDeviceIsGone)
{
    Touches touches;
    // The sink is global. It is installed before attaching and cleared only after the device's
    // scope has ended.
    host::setTouchSink(&touches);
    {
        SimulatedDevice node(nullptr, 20);
        std::string error;
        auto device = host::usb::attach(elo(), node.node(), options(), &error);
        ASSERT_NE(device, nullptr) << error;
        device->startReading();
        // A second start must not launch a second reading thread.
        device->startReading();  // once only
        EXPECT_TRUE(device->reading());
        // Bytes 2-3 and 4-5 are X and Y, low byte first: 0x1234 is 4660 and 0x0678 is 1656, as the
        // last check expects. Byte 6 is 0x40 here and 0 in the next report, and that is all that
        // turns "down" into "up".
        node.sendReport({0, 0, 0x34, 0x12, 0x78, 0x06, 0x40, 0});
        node.sendReport({0, 0, 0x34, 0x12, 0x78, 0x06, 0x00, 0});
        // Both reports must be taken from the node within five seconds.
        EXPECT_TRUE(node.waitDrained(5000));
        // A 60 ms wait that returns false means the thread is still running after the node went
        // quiet.
        EXPECT_FALSE(device->waitReading(60)) << "idle reads time out and are retried";
        node.unplug();
        // Unplugging ends the reading thread; waitReading returns true once the thread has
        // stopped.
        EXPECT_TRUE(device->waitReading(5000));
        EXPECT_FALSE(device->reading());
        // Exactly the two reports that were sent were read.
        EXPECT_EQ(node.reportsRead(), 2u);
    }
    // Cleared once the device's scope has ended and its reading thread has stopped.
    host::setTouchSink(nullptr);
    EXPECT_EQ(touches.lines(), (std::vector<std::string>{"down 4660 1656", "up 4660 1656"}));
}

}  // namespace
