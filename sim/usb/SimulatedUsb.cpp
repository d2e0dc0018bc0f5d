/*
 * Serves simulated USB devices and the pass-through port behind real descriptors, by defining
 * open, open64, read, ioctl and close. Each looks the path or descriptor up in a process-wide
 * Registry and otherwise forwards to the next definition found with dlsym(RTLD_NEXT). Opening a
 * simulated node returns a /dev/null descriptor mapped to that node's DeviceCore; read takes
 * queued reports from the core, and a control-transfer ioctl hands the block to its DeviceModel.
 * SimulatedDevice drives the core's producer side, while SimulatedPcPort owns two socket pairs,
 * catches the answer ioctl on its first host descriptor and queues answers for waitAnswer. The
 * Registry's entries counter lets every wrapper skip the lock when nothing is registered.
 */
#include "sim/usb/SimulatedUsb.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>

#include "contract/USBControlBlock.h"

namespace tp {
namespace sim {
namespace usb {

// The default model stalls every control transfer.
int DeviceModel::control(const Setup&, uint8_t*) { return -EPIPE; }

// Held through shared_ptr by both the SimulatedDevice and every descriptor opened on it. A
// descriptor still open after the device is destroyed thus finds an unplugged core.
class DeviceCore {
public:
    DeviceCore(DeviceModel* model, int idleTimeoutMs) : model(model), idleTimeoutMs(idleTimeoutMs)
    {
    }

    // Waits at most idleTimeoutMs for a report or for unplugging. Queued reports are served even
    // when unplugged, so ENODEV comes only once the queue is empty, and ETIMEDOUT when the wait
    // ran out. A report longer than count is cut, and the rest of it is lost.
    ssize_t read(void* buffer, size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const bool came = changed.wait_for(lock, std::chrono::milliseconds(idleTimeoutMs),
                                           [this] { return !reports.empty() || unplugged; });
        if (!reports.empty()) {
            const Bytes report = std::move(reports.front());
            reports.pop_front();
            ++read_;
            // Wakes waitDrained, which waits for this queue to empty.
            changed.notify_all();
            const size_t n = report.size() < count ? report.size() : count;
            if (n)
                memcpy(buffer, report.data(), n);
            return static_cast<ssize_t>(n);
        }
        errno = came ? ENODEV : ETIMEDOUT;
        return -1;
    }

    // Records every transfer, even one refused afterwards, so controlRecord shows all the program
    // tried. A transfer's own error goes in block->count with a return of 0; only a null block or
    // an unplugged device makes the ioctl itself fail.
    int control(void* argument)
    {
        USBControlBlock* block = static_cast<USBControlBlock*>(argument);
        if (!block) {
            errno = EFAULT;
            return -1;
        }
        Setup setup;
        setup.bmRequestType = block->bmRequestType;
        setup.bRequest = block->bRequest;
        setup.wValue = block->wValue;
        setup.wIndex = block->wIndex;
        setup.wLength = block->wLength;
        DeviceModel* answering = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            controls.push_back(setup);
            if (unplugged) {
                errno = ENODEV;
                return -1;
            }
            // The model pointer is copied under the lock and called after it is released, so the
            // model's control runs without holding the core's mutex.
            answering = model;
        }
        if (setup.wLength > USB_CONTROL_DATA_SIZE) {
            block->count = -EINVAL;
            return 0;
        }
        block->count = answering ? answering->control(setup, block->data) : -EPIPE;
        // A model returning more than wLength is cut to it: 20 for a wLength of 18 gives 18.
        // Negative errors pass unchanged.
        if (block->count > setup.wLength)
            block->count = setup.wLength;
        return 0;
    }

    DeviceModel* model;
    int idleTimeoutMs;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Bytes> reports;
    // Counts only reads that returned a report, for reportsRead.
    size_t read_ = 0;
    bool unplugged = false;
    std::vector<Setup> controls;
};

namespace {

// dlsym gives a void*, which memcpy copies into the function-pointer type. The result is null when
// no later definition exists.
template <class Fn>
Fn next(const char* name)
{
    Fn fn = nullptr;
    void* p = dlsym(RTLD_NEXT, name);
    memcpy(&fn, &p, sizeof fn);
    return fn;
}

// What this library serves: nodes by path, descriptors by number.
struct Registry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<DeviceCore>> nodes;
    std::map<int, std::shared_ptr<DeviceCore>> devices;
    std::map<int, SimulatedPcPort*> ports;
    std::atomic<int> entries{0};  // nothing registered: every call goes straight through
};

Registry& registry()
{
    static Registry* r = new Registry;  // never destroyed: calls may come during exit
    return *r;
}

const char kNodePrefix[] = "/dev/tp-usb-sim/";

// The atomic check keeps each call cheap and lock-free while nothing is registered.
std::shared_ptr<DeviceCore> deviceOf(int fd)
{
    Registry& r = registry();
    if (r.entries.load() == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = r.devices.find(fd);
    return it == r.devices.end() ? nullptr : it->second;
}

SimulatedPcPort* portOf(int fd)
{
    Registry& r = registry();
    if (r.entries.load() == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = r.ports.find(fd);
    return it == r.ports.end() ? nullptr : it->second;
}

// The C library declares the path non-null; a program may still pass null, which the real
// call then refuses.
bool isNode(const char* path)
{
    const void* p = path;
    // Only the prefix is checked, so any path under it is handled here. One that names no
    // registered node fails with ENOENT in openNode instead of reaching the C library.
    return p && strncmp(path, kNodePrefix, sizeof kNodePrefix - 1) == 0;
}

// Whether open() was given a mode. O_TMPFILE holds O_DIRECTORY's bit, so a directory opened
// for reading must not count: its caller passed no third argument to take.
bool takesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// The lock is taken once to find the core and again to map the descriptor; it is not held across
// the real open.
int openNode(const char* path)
{
    Registry& r = registry();
    std::shared_ptr<DeviceCore> core;
    {
        std::lock_guard<std::mutex> lock(r.lock);
        auto it = r.nodes.find(path);
        if (it != r.nodes.end())
            core = it->second;
    }
    if (!core) {
        errno = ENOENT;
        return -1;
    }
    // A real descriptor, so that everything else a program does with it works as usual.
    static auto realOpen = next<int (*)(const char*, int, ...)>("open");
    // Calls the next open directly, since this library's open would loop back through openThrough.
    // Closing the descriptor goes through forget, which drops the mapping.
    const int fd = realOpen("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::lock_guard<std::mutex> lock(r.lock);
    // Each mapped descriptor adds one to entries, and forget takes it off again.
    r.devices[fd] = core;
    ++r.entries;
    return fd;
}

// A simulated node is ours; any other path goes to `real` (open or open64), with the mode the
// caller passed when the flags call for one.
int openThrough(int (*real)(const char*, int, ...), const char* path, int flags, va_list ap)
{
    if (isNode(path))
        return openNode(path);
    // va_arg is read only when the flags call for a mode, since reading an argument the caller
    // never passed is undefined. Otherwise 0 is passed on.
    const mode_t mode = takesMode(flags) ? va_arg(ap, mode_t) : 0;
    return real(path, flags, mode);
}

// Runs on every close; erase gives 0 for a descriptor that is not mapped, so entries drops only
// for a mapped one.
void forget(int fd)
{
    Registry& r = registry();
    if (r.entries.load() == 0)
        return;
    std::lock_guard<std::mutex> lock(r.lock);
    if (r.devices.erase(fd))
        --r.entries;
}

}  // namespace

// The node path holds the pid and a process-wide serial, giving /dev/tp-usb-sim/1234-1, then -2,
// so each device in the process gets its own path.
SimulatedDevice::SimulatedDevice(DeviceModel* model, int idleTimeoutMs)
    : m_core(std::make_shared<DeviceCore>(model, idleTimeoutMs))
{
    static std::atomic<int> serial{0};
    m_node = kNodePrefix + std::to_string(getpid()) + "-" + std::to_string(++serial);
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    r.nodes[m_node] = m_core;
    ++r.entries;
}

// Queued reports are dropped, so reads on a descriptor still open end with ENODEV at once, and
// waiting readers are woken. Control transfers then fail with ENODEV, and the nulled model is
// never called again. The core itself lives on while any descriptor holds it.
SimulatedDevice::~SimulatedDevice()
{
    {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->unplugged = true;
        m_core->model = nullptr;
        m_core->reports.clear();
    }
    m_core->changed.notify_all();
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    if (r.nodes.erase(m_node))
        --r.entries;
}

void SimulatedDevice::sendReport(const Bytes& report)
{
    {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->reports.push_back(report);
    }
    m_core->changed.notify_all();
}

// The predicate is checked first, so an empty queue returns true at once; otherwise each pop in
// read notifies and the check runs again.
bool SimulatedDevice::waitDrained(int ms)
{
    std::unique_lock<std::mutex> lock(m_core->mutex);
    return m_core->changed.wait_for(lock, std::chrono::milliseconds(ms),
                                    [this] { return m_core->reports.empty(); });
}

void SimulatedDevice::unplug()
{
    {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->unplugged = true;
    }
    m_core->changed.notify_all();
}

// Nothing is notified: no wait in this file ends when a device is plugged back in.
void SimulatedDevice::plugIn()
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->unplugged = false;
}

size_t SimulatedDevice::reportsRead() const
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->read_;
}

std::vector<Setup> SimulatedDevice::controlRecord() const
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->controls;
}

SimulatedPcPort::SimulatedPcPort()
{
    // Requests keep their boundaries: one block per read on the host's side.
    int requests[2], data[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, requests) == 0) {
        m_host[0] = requests[0];
        m_pcRequests = requests[1];
    }
    // A stream for data: bytes a handler writes may arrive split or joined, and readData prints
    // them as they come.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, data) == 0) {
        m_host[1] = data[0];
        m_pcData = data[1];
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    // Only the first host descriptor is registered, so only answer ioctls on it reach this port.
    r.ports[m_host[0]] = this;
    ++r.entries;
}

SimulatedPcPort::~SimulatedPcPort()
{
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.lock);
        if (r.ports.erase(m_host[0]))
            --r.entries;
    }
    for (int fd : {m_host[0], m_host[1], m_pcRequests, m_pcData})
        if (fd >= 0)
            ::close(fd);
}

// MSG_NOSIGNAL makes a send after the other side has gone return an error instead of raising
// SIGPIPE. A short send counts as failure.
bool SimulatedPcPort::sendRequest(const LECB& request)
{
    return m_pcRequests >= 0 && send(m_pcRequests, &request, sizeof request, MSG_NOSIGNAL) ==
                                    static_cast<ssize_t>(sizeof request);
}

// Answers come oldest first; each is taken once.
bool SimulatedPcPort::waitAnswer(LECB& answer, int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                            [this] { return !m_answers.empty(); }))
        return false;
    answer = m_answers.front();
    m_answers.pop_front();
    return true;
}

// After shutdown the host's read on its request descriptor returns end of data, and later sends
// from this side fail, so request prints "not sent".
void SimulatedPcPort::disconnect()
{
    if (m_pcRequests >= 0)
        shutdown(m_pcRequests, SHUT_RDWR);
}

// Runs on the host's thread inside the interposed ioctl, and wakes waitAnswer on the PC's thread.
void SimulatedPcPort::answered(const LECB& answer)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_answers.push_back(answer);
    }
    m_changed.notify_all();
}

}  // namespace usb
}  // namespace sim
}  // namespace tp

using tp::sim::usb::SimulatedPcPort;

extern "C" {

// real is looked up once, on the first call; open and open64 share openThrough, each forwarding to
// its own next definition.
int open(const char* path, int flags, ...)
{
    static auto real = tp::sim::usb::next<int (*)(const char*, int, ...)>("open");
    va_list ap;
    va_start(ap, flags);
    const int fd = tp::sim::usb::openThrough(real, path, flags, ap);
    va_end(ap);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    static auto real = tp::sim::usb::next<int (*)(const char*, int, ...)>("open64");
    va_list ap;
    va_start(ap, flags);
    const int fd = tp::sim::usb::openThrough(real, path, flags, ap);
    va_end(ap);
    return fd;
}

// Only descriptors mapped by openNode are served here; everything else, the port's sockets
// included, goes to the C library.
ssize_t read(int fd, void* buffer, size_t count)
{
    static auto real = tp::sim::usb::next<ssize_t (*)(int, void*, size_t)>("read");
    if (auto core = tp::sim::usb::deviceOf(fd))
        return core->read(buffer, count);
    return real(fd, buffer, count);
}

// The single pointer argument taken here is also what is passed on to the real ioctl for any
// request not served here.
int ioctl(int fd, unsigned long request, ...)
{
    static auto real = tp::sim::usb::next<int (*)(int, unsigned long, ...)>("ioctl");
    va_list ap;
    va_start(ap, request);
    void* argument = va_arg(ap, void*);
    va_end(ap);
    // A control transfer is served only on a mapped device descriptor; the same request number on
    // any other descriptor goes to the real call.
    if (request == USB_CONTROL_TRANSFER_IOCTL) {
        if (auto core = tp::sim::usb::deviceOf(fd))
            return core->control(argument);
    }
    if (request == LECB_ANSWER_IOCTL) {
        if (SimulatedPcPort* port = tp::sim::usb::portOf(fd)) {
            if (!argument) {
                errno = EFAULT;
                return -1;
            }
            // The block is copied into the port's queue, so the caller may reuse its own at once.
            port->answered(*static_cast<const LECB*>(argument));
            return 0;
        }
    }
    return real(fd, request, argument);
}

// The mapping is dropped before the real close, so the number is no longer tied to a simulated
// device by the time it can be handed out again.
int close(int fd)
{
    static auto real = tp::sim::usb::next<int (*)(int)>("close");
    tp::sim::usb::forget(fd);
    return real(fd);
}

}  // extern "C"
