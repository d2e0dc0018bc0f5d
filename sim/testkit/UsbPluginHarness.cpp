/*
 * Implements the test kit declared in the header: an event sink that records what handlers post, a
 * thread that drives a handler's readData against a simulated device, a harness that loads a
 * plug-in and attaches its device as the host does, a scoped switch for report forwarding, and a
 * builder for control request blocks. A test builds the harness, gets a handler from create() or
 * attached(), binds it to raw(), starts a UsbReader, sends reports through device(), and calls
 * finish() so that every report is read and the reader thread has ended. EventRecorder and
 * ForwardingGate each change a process-wide setting when built and put the previous value back
 * when destroyed, so instances must nest in stack order.
 */
#include "sim/testkit/UsbPluginHarness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "contract/PHALKeeper.h"
#include "contract/ZorlanRawUSBDevice.h"
#include "contract/ZorlanTouchHandler.h"
#include "contract/ZorlanUSBEvent.h"
#include "sim/testkit/SerialPluginHarness.h"

namespace tp::testkit {

// Keeps the sink it replaced so the destructor can reinstall it; a recorder outliving one built
// after it would reinstall a sink that is gone.
EventRecorder::EventRecorder() { m_previous = host::setEventSink(this); }

EventRecorder::~EventRecorder() { host::setEventSink(m_previous); }

void EventRecorder::posted(InputHandler* from, std::unique_ptr<Event> event)
{
    Posting p;
    // Null when the event is not a ZorlanUSBEvent; the raw pointer stays valid because the same
    // object moves into p.event and is kept in m_postings.
    p.report = dynamic_cast<const ZorlanUSBEvent*>(event.get());
    p.event = std::move(event);
    // The poster is inside postEvent on this thread: its report copy is not changing now.
    const ZorlanTouchHandler* handler = dynamic_cast<const ZorlanTouchHandler*>(from);
    // Postings from handlers of other types keep an empty copy.
    if (handler)
        p.copy = handler->lastReport();
    std::lock_guard<std::mutex> g(m_lock);
    // operator[] makes an empty weak pointer on a handler's first posting; an empty weak_ptr
    // counts as expired, so a first posting records previousCopyFreed as true.
    boost::weak_ptr<unsigned char[]>& previous = m_lastCopies[from];
    p.previousCopyFreed = previous.expired();
    // The copy noted now is the one checked at this handler's next posting: if the handler still
    // holds it then, that posting records false.
    previous = p.copy;
    m_postings.push_back(std::move(p));
}

size_t EventRecorder::count() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_postings.size();
}

void EventRecorder::clear()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_postings.clear();
    // Forgetting the copies as well makes each handler's next posting count as its first.
    m_lastCopies.clear();
}

// The thread starts last in the initializer list; m_unplugged, m_done, m_lock and m_results are
// declared before m_thread, so they are built before run() can touch them.
UsbReader::UsbReader(ZorlanTouchHandler& handler, sim::usb::SimulatedDevice& device)
    : m_handler(handler), m_device(device), m_thread([this] { run(); })
{
}

UsbReader::~UsbReader()
{
    // After finish() the thread has already been joined, so nothing is left to stop.
    if (!m_thread.joinable())
        return;
    // Marked before the unplug, so that the 0 readData returns after it is taken as the end and
    // not as an empty report.
    m_unplugged = true;
    m_device.unplug();
    join(std::chrono::milliseconds(10000));
}

void UsbReader::run()
{
    for (;;) {
        const int r = m_handler.readData();
        {
            std::lock_guard<std::mutex> g(m_lock);
            // Every return value, errors and the final 0 included, is kept in call order for
            // results().
            m_results.push_back(r);
        }
        // The test unplugs the device only after marking it gone: a 0 then, with nothing left
        // to read, is the end of the device.
        if (r == 0 && m_unplugged && m_device.waitDrained(0))
            break;
    }
    // Set only after the loop, so join() can poll it instead of blocking on the thread.
    m_done = true;
}

void UsbReader::join(std::chrono::milliseconds timeout)
{
    // std::thread::join has no timeout, so m_done is polled every 2 ms; with a 10000 ms timeout
    // that is about 5000 polls before giving up.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!m_done) {
        ADD_FAILURE() << "readData still running " << timeout.count()
                      << " ms after the device was unplugged";
        std::fprintf(stderr, "reader did not end after the unplug; giving up\n");
        std::fflush(nullptr);
        // A joinable std::thread cannot be destroyed without std::terminate and a blocked readData
        // cannot be interrupted, so the process ends at once, after the note is flushed so the
        // reason survives.
        std::_Exit(1);
    }
    m_thread.join();
}

bool UsbReader::finish(std::chrono::milliseconds timeout)
{
    // The queue is drained before the unplug, so the handler has read every report before it sees
    // the device go; the timeout is narrowed to int milliseconds for waitDrained.
    const bool drained = m_device.waitDrained(static_cast<int>(timeout.count()));
    EXPECT_TRUE(drained) << "the handler did not read every report sent";
    m_unplugged = true;
    m_device.unplug();
    // The same timeout bounds the join, so finish can take up to twice timeout in all.
    join(timeout);
    return drained;
}

std::vector<int> UsbReader::results() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_results;
}

UsbPluginHarness::UsbPluginHarness(const std::string& plugin, int idleTimeoutMs)
    : m_name(plugin), m_idleTimeoutMs(idleTimeoutMs)
{
    // With no emulator registered under the name, the test is marked failed but construction goes
    // on with empty descriptors and a device on a null emulator.
    m_emulator = sim::EmulatorRegistry::createUsb(plugin);
    if (m_emulator)
        m_descriptors = m_emulator->descriptors();
    else
        ADD_FAILURE() << "no emulated USB controller for " << plugin
                      << " (TP_REGISTER_USB_EMULATOR): give the test its descriptors";
    m_device = std::make_unique<sim::usb::SimulatedDevice>(m_emulator.get(), idleTimeoutMs);
    std::string error;
    // A failed load leaves m_plugin null, which create() checks before using it.
    m_plugin = host::Plugin::load(plugin, pluginDir(), &error);
    if (!m_plugin)
        ADD_FAILURE() << "cannot load " << plugin << ": " << error;
}

// m_emulator stays null here, so emulator() returns null and replug() builds its devices on a null
// emulator too.
UsbPluginHarness::UsbPluginHarness(const std::string& plugin,
                                   const host::usb::DeviceDescriptors& descriptors,
                                   int idleTimeoutMs)
    : m_name(plugin),
      m_descriptors(descriptors),
      m_idleTimeoutMs(idleTimeoutMs),
      m_device(std::make_unique<sim::usb::SimulatedDevice>(nullptr, idleTimeoutMs))
{
    std::string error;
    m_plugin = host::Plugin::load(plugin, pluginDir(), &error);
    if (!m_plugin)
        ADD_FAILURE() << "cannot load " << plugin << ": " << error;
}

UsbPluginHarness::~UsbPluginHarness()
{
    // The attached handler's reader, if a test started one, ends with the device.
    m_device->unplug();
    // m_attached goes after the unplug and before the descriptors replug() handed to it are
    // closed; the devices go only after both.
    m_attached.reset();
    for (int fd : m_controlFds)
        close(fd);
    m_device.reset();
    m_unplugged.clear();
}

void UsbPluginHarness::replug()
{
    m_device->unplug();
    // The attached device's raw record keeps a descriptor on the old node: it stays known.
    m_unplugged.push_back(std::move(m_device));
    // The new device takes the same emulator and idle timeout as the old one.
    m_device = std::make_unique<sim::usb::SimulatedDevice>(m_emulator.get(), m_idleTimeoutMs);
    // Handlers bound from now on send their control transfers (a mode request at binding)
    // through the raw record: they reach the controller on the new node.
    if (m_attached && m_attached->raw()) {
        // The descriptor is kept in m_controlFds so the destructor closes it; if open fails, the
        // raw record keeps its descriptor on the old node.
        const int fd = open(m_device->node().c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            m_controlFds.push_back(fd);
            m_attached->raw()->setFd(fd);
        }
    }
}

host::UsbHandlerPtr UsbPluginHarness::create()
{
    // The constructor has already recorded the failed load, so none is added here.
    if (!m_plugin)
        return nullptr;
    std::string error;
    host::UsbHandlerPtr h = m_plugin->createUSBTouchHandler(m_device->node().c_str(), &error);
    // A handler of the wrong type is still returned; touchHandler() on it gives null.
    if (!h)
        ADD_FAILURE() << m_name << " factory gave no handler: " << error;
    else if (!touchHandler(h))
        ADD_FAILURE() << m_name << ": the handler is not a ZorlanTouchHandler";
    return h;
}

ZorlanTouchHandler* UsbPluginHarness::touchHandler(const host::UsbHandlerPtr& handler)
{
    return dynamic_cast<ZorlanTouchHandler*>(handler.get());
}

host::usb::UsbDevice* UsbPluginHarness::attached()
{
    // Attaching is tried once: a failure is reported once and later calls return the same null.
    if (!m_attachTried) {
        m_attachTried = true;
        host::usb::AttachOptions options;
        options.pluginDir = pluginDir();
        options.plugin = m_name;
        std::string error;
        m_attached = host::usb::attach(m_descriptors, m_device->node(), options, &error);
        if (!m_attached)
            ADD_FAILURE() << "the host could not attach the device for " << m_name << ": " << error;
    }
    return m_attached.get();
}

DeviceInfoPtr UsbPluginHarness::raw()
{
    host::usb::UsbDevice* d = attached();
    return d ? d->raw() : DeviceInfoPtr();
}

bool UsbPluginHarness::bind(ZorlanTouchHandler& handler)
{
    DeviceInfoPtr device = raw();
    // InitTouchHandler is not called when the device could not be attached.
    return device && handler.InitTouchHandler(device);
}

ForwardingGate::ForwardingGate(ZorlanTouchHandler* handler, bool open)
{
    // Only the input manager's flag is saved; the handler's thin pass-through setting is changed
    // but not put back.
    ZorlanInputManager* manager = PHALKeeper::Instance()->getInputManager();
    m_was = manager->getForwardReports();
    manager->setForwardReports(open);
    if (handler)
        handler->setThinPassthru(!open);
}

ForwardingGate::~ForwardingGate()
{
    PHALKeeper::Instance()->getInputManager()->setForwardReports(m_was);
}

LECB requestBlock(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                  uint16_t wLength)
{
    LECB r;
    // Zeroing first leaves every byte not assigned below, padding included, at zero.
    std::memset(&r, 0, sizeof r);
    r.bmRequestType = bmRequestType;
    r.bRequest = bRequest;
    r.wValue = wValue;
    r.wIndex = wIndex;
    r.wLength = wLength;
    return r;
}

}  // namespace tp::testkit
