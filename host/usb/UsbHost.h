#ifndef HOST_USB_USBHOST_H
#define HOST_USB_USBHOST_H

// What the panel's host does when a USB touch controller is plugged in:
//
//   1. build the port record from the device's descriptors (PortRecord),
//   2. let the driver table classify every interface (checkQuirks) and name the driver,
//   3. map the driver name to a plug-in file (DriverMap) and load it,
//   4. create the handler on the device node, bind it (InitTouchHandler),
//   5. run its readData on a thread of its own until reading ends;
//
// and on unplug: exitHandler, wait for the reader, delete the handler.
//
//   host::usb::AttachOptions options;           // the table chooses the plug-in
//   std::string error;
//   auto device = host::usb::attach(descriptors, "/dev/usbtouch0", options, &error);
//   if (!device) { ... error ... }
//   device->startReading();
//   ...                                          // the device goes away: reads fail
//   device->waitReading();
//   device.reset();

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "contract/DeviceInfoPtr.h"
#include "host/PluginLoader.h"
#include "host/usb/ControlTransport.h"
#include "host/usb/DeviceDescriptors.h"
#include "host/usb/PortRecord.h"

class ZorlanTouchHandler;

namespace host {
namespace usb {

struct AttachOptions {
    std::string pluginDir;    // plug-ins and the driver map; empty: defaultPluginDir()
    std::string plugin;       // this plug-in, whatever the table says; empty: the table's choice
    std::string driverTable;  // the table library; empty: the one beside the host program
    std::string driverMap;    // the map file; empty: <pluginDir>/touch-driver-plugins.map
    // The raw device's control transfers go through the transport this makes for its
    // descriptor on the node (ControlTransport.h); unset: the node's own ioctl.
    std::function<std::shared_ptr<ControlTransport>(int fd)> controlTransport;
};

class UsbDevice {
public:
    ~UsbDevice();

    const std::string& driverName() const { return m_driver; }  // the table's; empty if forced
    const std::string& pluginName() const { return m_plugin->name(); }
    ZorlanTouchHandler* handler() const { return m_handler; }
    const DeviceInfoPtr& raw() const { return m_raw; }
    PortRecord& record() { return *m_record; }
    bool bound() const { return m_bound; }

    // readData on a thread of its own (once); the thread ends when readData returns 0.
    void startReading();
    // Waits until readData returned; false when `ms` (negative: no limit) ran out first.
    bool waitReading(int ms = -1);
    bool reading() const { return m_reading.load(); }

private:
    friend std::unique_ptr<UsbDevice> attach(const DeviceDescriptors&, const std::string&,
                                             const AttachOptions&, std::string*);
    UsbDevice() = default;
    UsbDevice(const UsbDevice&) = delete;
    UsbDevice& operator=(const UsbDevice&) = delete;

    std::unique_ptr<PortRecord> m_record;
    std::shared_ptr<Plugin> m_plugin;
    UsbHandlerPtr m_owned;
    ZorlanTouchHandler* m_handler = nullptr;
    DeviceInfoPtr m_raw;
    int m_rawFd = -1;
    bool m_ownTransport = false;
    std::string m_driver;
    bool m_bound = false;
    std::thread m_reader;
    std::atomic<bool> m_reading{false};
};

// Plugs in the device described by `descriptors`, whose node is `node`. Null with one line
// in *error when no plug-in can serve it: the node cannot be opened, the table or the map
// cannot be read, the plug-in cannot be loaded or is not a USB plug-in, its factory fails.
// An error about the plug-in the table chose starts with the device's ids and the driver
// ("1234:5678 is not in the touch-driver table; default driver ...: "). A handler that refuses the
// binding is still returned (bound() false), as the panel's host keeps it too.
std::unique_ptr<UsbDevice> attach(const DeviceDescriptors& descriptors, const std::string& node,
                                  const AttachOptions& options, std::string* error);

}  // namespace usb
}  // namespace host

#endif
