#pragma once
// A USB plug-in under test: the real plug-in file, loaded the way touchhost loads it, with its
// handlers on a simulated touch device node (sim/usb) whose reports the test sends.
//
//   tp::testkit::UsbPluginHarness h("ZorlanIRTouchHandler");   // its emulator's descriptors
//   auto handler = h.create();                 // a new handler on the device node
//   ASSERT_TRUE(h.bind(*h.touchHandler(handler)));
//   tp::testkit::UsbReader reader(*h.touchHandler(handler), h.device());
//   h.device().sendReport({0x01, 0x81, 0x34, 0x12, 0x78, 0x56});
//   reader.finish();                           // every report read, unplugged, reader ended
//   EXPECT_EQ(h.touches().count(), 1u);
//
// The raw device handlers bind to is the host's: attached() plugs the device in as the host
// does (port record from the descriptors, interfaces classified by the driver table, the
// plug-in's own handler created and bound), and raw() is that device.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "contract/DeviceInfoPtr.h"
#include "contract/LECB.h"
#include "host/PluginLoader.h"
#include "host/RecordingTouchSink.h"
#include "host/TouchSink.h"
#include "host/usb/DeviceDescriptors.h"
#include "host/usb/UsbHost.h"
#include "sim/controllers/UsbEmulator.h"
#include "sim/usb/SimulatedUsb.h"

class Event;
class ZorlanTouchHandler;
class ZorlanUSBEvent;

namespace tp::testkit {

// Keeps every event handlers post (installed while it lives). At each posting, on the
// poster's thread, it also notes the handler's report copy (m_lastReport) and whether the
// copy noted at the previous posting of that handler was freed by then.
class EventRecorder : public host::EventSink {
public:
    EventRecorder();
    ~EventRecorder() override;
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    void posted(InputHandler* from, std::unique_ptr<Event> event) override;

    struct Posting {
        std::unique_ptr<Event> event;
        const ZorlanUSBEvent* report = nullptr;  // the event, when it is a ZorlanUSBEvent
        boost::weak_ptr<unsigned char[]> copy;   // the handler's report copy when it posted
        bool previousCopyFreed = true;           // the copy noted at its previous posting
    };

    size_t count() const;
    // Call only once the posting threads are done.
    const std::vector<Posting>& postings() const { return m_postings; }
    void clear();

private:
    host::EventSink* m_previous;
    mutable std::mutex m_lock;
    std::vector<Posting> m_postings;
    std::map<const InputHandler*, boost::weak_ptr<unsigned char[]>> m_lastCopies;
};

// Calls readData on a thread of its own until the device is unplugged and every report sent
// has been read (a 0 before that, as after an empty report, is recorded and reading goes on).
class UsbReader {
public:
    UsbReader(ZorlanTouchHandler& handler, sim::usb::SimulatedDevice& device);
    // Unplugs the device if the test did not, so that the reader ends.
    ~UsbReader();
    UsbReader(const UsbReader&) = delete;
    UsbReader& operator=(const UsbReader&) = delete;

    // Waits until every report sent was read, unplugs the device and waits for the reader to
    // end. False (and a test failure) if the reports were not all read in time; a reader that
    // does not end after the unplug ends the program, since nothing can stop it.
    bool finish(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    // What readData returned, call by call.
    std::vector<int> results() const;

private:
    void run();
    void join(std::chrono::milliseconds timeout);

    ZorlanTouchHandler& m_handler;
    sim::usb::SimulatedDevice& m_device;
    std::atomic<bool> m_unplugged{false};
    std::atomic<bool> m_done{false};
    mutable std::mutex m_lock;
    std::vector<int> m_results;
    std::thread m_thread;
};

class UsbPluginHarness {
public:
    // The device is the plug-in's emulated controller (TP_REGISTER_USB_EMULATOR): its
    // descriptors, and its answers to control transfers. A plug-in without one is a test
    // failure. `idleTimeoutMs`: a read with no report fails with ETIMEDOUT after this long.
    explicit UsbPluginHarness(const std::string& plugin, int idleTimeoutMs = 20);
    // A device with these descriptors; control transfers stall.
    UsbPluginHarness(const std::string& plugin, const host::usb::DeviceDescriptors& descriptors,
                     int idleTimeoutMs = 20);
    ~UsbPluginHarness();
    UsbPluginHarness(const UsbPluginHarness&) = delete;
    UsbPluginHarness& operator=(const UsbPluginHarness&) = delete;

    const std::string& name() const { return m_name; }
    const std::shared_ptr<host::Plugin>& plugin() const { return m_plugin; }
    const host::usb::DeviceDescriptors& descriptors() const { return m_descriptors; }
    sim::UsbControllerEmulator* emulator() const { return m_emulator.get(); }
    sim::usb::SimulatedDevice& device() { return *m_device; }
    // A new device node, plugged in, for the handlers created from now on; the previous one
    // goes (handlers still reading it see it unplugged). attached() keeps its device, whose
    // control transfers go to the new node.
    void replug();
    host::RecordingTouchSink& touches() { return m_touches; }

    // A new handler from the plug-in's factory on the device node, not bound; null (with a
    // test failure) when the factory gave none.
    host::UsbHandlerPtr create();
    // The handler as the framework's touch handler (every USB handler is one).
    static ZorlanTouchHandler* touchHandler(const host::UsbHandlerPtr& handler);

    // The device plugged in as the host does it, on first use; null (with a test failure)
    // when the host could not attach it.
    host::usb::UsbDevice* attached();
    // The host's raw device (null when it could not be attached).
    DeviceInfoPtr raw();
    // Binds `handler` to raw() (InitTouchHandler).
    bool bind(ZorlanTouchHandler& handler);

private:
    std::string m_name;
    std::shared_ptr<host::Plugin> m_plugin;
    std::unique_ptr<sim::UsbControllerEmulator> m_emulator;
    host::usb::DeviceDescriptors m_descriptors;
    int m_idleTimeoutMs;
    std::unique_ptr<sim::usb::SimulatedDevice> m_device;
    std::vector<std::unique_ptr<sim::usb::SimulatedDevice>> m_unplugged;
    std::vector<int> m_controlFds;  // the raw device's descriptors on replugged nodes
    std::unique_ptr<host::usb::UsbDevice> m_attached;
    bool m_attachTried = false;
    host::RecordingTouchSink m_touches;
};

// Opens the forwarding gates every USB handler has while it lives (the input manager's
// forwarding flag; thin pass-through off on `handler`) or closes them, and restores the
// input manager's flag when it goes. Set it up before the handler reads.
class ForwardingGate {
public:
    ForwardingGate(ZorlanTouchHandler* handler, bool open);
    ~ForwardingGate();
    ForwardingGate(const ForwardingGate&) = delete;
    ForwardingGate& operator=(const ForwardingGate&) = delete;

private:
    bool m_was;
};

// A control request as the PC sends it.
LECB requestBlock(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue, uint16_t wIndex = 0,
                  uint16_t wLength = 0);

}  // namespace tp::testkit
