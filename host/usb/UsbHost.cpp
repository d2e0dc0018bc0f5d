/*
 * Attaches one USB touch controller and tears it down again. attach builds the port record, opens
 * the node for the raw device, loads the driver table and lets it classify every interface, then
 * picks a plug-in (the forced one, or the one the driver map gives for the table's driver) and
 * binds the handler it creates. Each failure returns null with one line in *error, and the partly
 * built UsbDevice is released by its destructor. That destructor ends the handler, joins the
 * reader, deletes the handler before the raw device, and closes the node last.
 */
#include "host/usb/UsbHost.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>

#include "contract/ZorlanRawUSBDevice.h"
#include "contract/ZorlanTouchHandler.h"
#include "host/usb/DriverMap.h"
#include "host/usb/DriverTableLibrary.h"
#include "util/Logger.h"

namespace host {
namespace usb {

namespace {

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Ids start at 1; the atomic keeps them distinct when devices attach on several threads.
int32_t nextDeviceId()
{
    static std::atomic<int32_t> id{0};
    return ++id;
}

// The table's driver for the device: by its descriptors where it has them, else by its ids.
// *known: whether the table has a row for it (else the driver is the table's default).
std::string chooseDriver(ZorlanSupportedTouchDrivers& table, const DeviceDescriptors& d,
                         const PortRecord& record, bool* known)
{
    const uint16_t vendor = d.vendor(), product = d.product();
    // The device descriptor takes part in the lookup only when it is complete; otherwise only the
    // id-only lookup below runs.
    const unsigned char* dd = d.device.size() >= PHUB_DEVICE_DESC_SIZE ? d.device.data() : nullptr;
    int row = -1;
    if (dd) {
        // The row's interface bytes may name the touch interface or the device's first one
        // (a SMART Podium's rows name interface 0, its touch interface is 1), or they are the
        // configuration's first nine bytes.
        const uint8_t* touch = record.touchInterfaceDescriptor();
        if (touch)
            row = table.findDevice(vendor, product, dd, touch);
        const std::vector<InterfaceInfo>& interfaces = record.interfaceInfo();
        if (row < 0 && !interfaces.empty()) {
            const uint8_t* first = &d.configuration[interfaces.front().offset];
            // When the first interface is the touch interface, that lookup already ran and failed.
            if (first != touch)
                row = table.findDevice(vendor, product, dd, first);
        }
        if (row < 0 && d.configuration.size() >= PHUB_INTERFACE_DESC_SIZE)
            row = table.findDevice(vendor, product, dd, d.configuration.data());
    }
    // Last resort: a row matched by vendor and product alone.
    if (row < 0)
        row = table.findDevice(vendor, product, nullptr, nullptr);
    const char* driver = row >= 0 ? table.getDriver(row) : table.getDefaultDriver();
    *known = row >= 0;
    if (row < 0)
        Logger::Instance()->DiagnosticString(
            oidInput, 1, "usb: %04x:%04x is not in the touch-driver table; default driver %s",
            vendor, product, driver ? driver : "(none)");
    return driver ? driver : "";
}

}  // namespace

UsbDevice::~UsbDevice()
{
    // exitHandler comes before the join, because the join blocks until the reader's readData
    // returns 0.
    if (m_handler)
        m_handler->exitHandler();
    if (m_reader.joinable())
        m_reader.join();
    m_owned.reset();  // timers stopped first, then the handler deleted
    m_raw.reset();
    // Only a transport that attach installed is removed, and before the descriptor is closed, so
    // none stays registered for a closed descriptor.
    if (m_ownTransport)
        setControlTransport(m_rawFd, nullptr);
    if (m_rawFd >= 0)
        close(m_rawFd);
}

void UsbDevice::startReading()
{
    // A second call, or a device without a handler, starts nothing.
    if (m_reader.joinable() || !m_handler)
        return;
    // The flag is set before the thread starts, so a waitReading right after this call does not
    // return at once.
    m_reading = true;
    m_reader = std::thread([this] {
        while (m_handler->readData() != 0) {
        }
        m_reading = false;
    });
}

bool UsbDevice::waitReading(int ms)
{
    if (!m_reader.joinable())
        return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Polls every 2 ms. With ms 0 it returns false at once while reading continues; with a
    // negative ms it waits without limit.
    while (m_reading.load()) {
        if (ms >= 0 && std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_reader.join();
    return true;
}

std::unique_ptr<UsbDevice> attach(const DeviceDescriptors& descriptors, const std::string& node,
                                  const AttachOptions& options, std::string* error)
{
    std::unique_ptr<UsbDevice> device(new UsbDevice);
    device->m_record.reset(new PortRecord(descriptors));
    PortRecord& record = *device->m_record;
    // A malformed configuration is only logged; attach goes on with the interfaces parsed before
    // the fault.
    if (!record.wellFormed())
        Logger::Instance()->DiagnosticString(
            oidInput, 2,
            "usb: %04x:%04x: malformed configuration descriptor; interfaces after "
            "the fault are ignored",
            descriptors.vendor(), descriptors.product());

    // The layer's raw device: the id, the port record and a descriptor of its own on the node
    // (control transfers), with the string descriptors fetched at enumeration.
    device->m_rawFd = open(node.c_str(), O_RDWR | O_CLOEXEC);
    // On this early return m_rawFd is still -1, so the destructor has no descriptor to close.
    if (device->m_rawFd < 0) {
        setError(error, "cannot open " + node + ": " + strerror(errno));
        return nullptr;
    }
    device->m_raw.reset(new ZorlanRawUSBDevice(nextDeviceId(), record.port(), device->m_rawFd));
    if (options.controlTransport) {
        std::shared_ptr<ControlTransport> transport = options.controlTransport(device->m_rawFd);
        // A factory may return null; then the node's own ioctl carries control transfers and the
        // destructor removes nothing.
        if (transport) {
            setControlTransport(device->m_rawFd, std::move(transport));
            device->m_ownTransport = true;
        }
    }
    for (const auto& s : descriptors.strings)
        device->m_raw->setStringDescriptor(s.first, s.second.data(), s.second.size());

    // The table classifies every interface and names the driver.
    DriverTableLibrary library(options.driverTable);
    std::unique_ptr<ZorlanSupportedTouchDrivers> table(library.ok() ? library.create() : nullptr);
    if (!table) {
        setError(error, "cannot load the touch-driver table: " + library.error());
        return nullptr;
    }
    table->setParent(device->m_raw.get());
    // Every interface goes through checkQuirks before settleTouchInterface, which reads the types
    // checkQuirks set.
    for (__INTERFACE__& pif : record.interfaces())
        table->checkQuirks(record.port(), &pif);
    record.settleTouchInterface();

    const std::string dir = options.pluginDir.empty() ? defaultPluginDir() : options.pluginDir;
    std::string plugin = options.plugin;
    std::string choice;  // the table's choice, for errors about its plug-in
    // A forced plug-in skips the table's choice: m_driver and choice stay empty.
    if (plugin.empty()) {
        bool known = false;
        device->m_driver = chooseDriver(*table, descriptors, record, &known);
        char ids[16];
        snprintf(ids, sizeof ids, "%04x:%04x", descriptors.vendor(), descriptors.product());
        // For example "1234:5678: driver X: ", which starts every later error about that plug-in.
        choice = known ? std::string(ids) + ": driver " + device->m_driver + ": "
                       : std::string(ids) + " is not in the touch-driver table; default driver " +
                             device->m_driver + ": ";
        DriverMap map;
        const std::string mapPath =
            options.driverMap.empty() ? dir + "/" + DriverMap::fileName() : options.driverMap;
        if (!map.load(mapPath, error))
            return nullptr;
        plugin = map.plugin(device->m_driver);
        if (plugin.empty()) {
            // The default driver's plug-in is tried before attach gives up.
            const char* fallback = table->getDefaultDriver();
            plugin = map.plugin(fallback ? fallback : "");
            Logger::Instance()->DiagnosticString(
                oidInput, 1, "usb: no plug-in for driver %s; using the default driver's %s",
                device->m_driver.c_str(), plugin.c_str());
        }
        if (plugin.empty()) {
            setError(error,
                     choice + "neither it nor the default driver has a plug-in in " + mapPath);
            return nullptr;
        }
    }
    // The table is deleted here, while the library it came from is still in scope.
    table.reset();

    std::string why;
    device->m_plugin = Plugin::load(plugin, dir, &why);
    if (device->m_plugin)
        device->m_owned = device->m_plugin->createUSBTouchHandler(node.c_str(), &why);
    if (!device->m_owned) {
        setError(error, choice + why);
        return nullptr;
    }
    // A failed cast returns null; the destructor deletes the handler through m_owned.
    device->m_handler = dynamic_cast<ZorlanTouchHandler*>(device->m_owned.get());
    if (!device->m_handler) {
        setError(error, plugin + ": the handler is not a touch handler of this host");
        return nullptr;
    }
    DeviceInfoPtr bound = device->m_raw;
    // A refused binding is recorded in m_bound, and the device is still returned.
    device->m_bound = device->m_handler->InitTouchHandler(bound);
    return device;
}

}  // namespace usb
}  // namespace host
