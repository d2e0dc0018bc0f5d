/*
 * Wraps the C library's ioctl, tcsetattr and tcflush inside the test program. For character
 * devices registered by path, modem-line requests act on a simulated line state, and every setting
 * and flush is recorded. Devices are keyed by device number, so any descriptor open on a
 * registered device node matches. Each wrapper looks the descriptor up under one shared mutex,
 * then passes the call to the next definition found through dlsym(RTLD_NEXT). The exceptions are
 * modem-line requests on a registered device and TIOCOUTQ on a held one, which are answered here.
 * The LineInterposer methods register devices, drive the controller's lines, hold the output
 * queue, and read or clear the records.
 */
#include "sim/testkit/LineInterposer.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace tp::testkit {

namespace {

struct Device {
    // Only DTR and RTS ever get set here, since TIOCMBIS and TIOCMSET mask with kOutputLines.
    int outputs = 0;  // DTR, RTS as the handler set them
    // Never holds DTR or RTS, since setInputLines masks them out.
    int inputs = 0;   // what the simulated controller drives
    // While set, TIOCOUTQ reports one byte still queued.
    bool outputHeld = false;
    std::vector<ModemCall> calls;
    std::vector<LineSetting> settings;
    std::vector<int> flushes;
};

constexpr int kOutputLines = TIOCM_DTR | TIOCM_RTS;

std::mutex& lock()
{
    // Function-local statics are built on first use, so the wrappers work even if called before
    // this file's static initialisation.
    static std::mutex m;
    return m;
}

// Keyed by device number (st_rdev).
std::map<dev_t, Device>& devices()
{
    static std::map<dev_t, Device> table;
    return table;
}

// Only character devices count; a failed stat or a regular file makes registering a no-op.
bool deviceOfPath(const std::string& path, dev_t& dev)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    dev = st.st_rdev;
    return true;
}

// The registered device behind fd, or null. Called with the lock held.
Device* deviceOfFd(int fd)
{
    // With nothing registered, descriptors are not even stat'ed.
    if (devices().empty())
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return nullptr;
    auto it = devices().find(st.st_rdev);
    return it == devices().end() ? nullptr : &it->second;
}

template <class Fn>
auto withDevice(const std::string& path, Fn fn) -> decltype(fn(std::declval<Device&>()))
{
    dev_t dev{};
    std::lock_guard<std::mutex> g(lock());
    if (deviceOfPath(path, dev)) {
        auto it = devices().find(dev);
        if (it != devices().end())
            return fn(it->second);
    }
    // An unregistered path gets a throwaway Device, so setters do nothing and readers return zero
    // or empty lists.
    Device none;
    return fn(none);
}

template <class Fn>
Fn realCall(const char* name)
{
    // RTLD_NEXT finds the definition after this object in search order, so the wrappers reach the
    // C library rather than themselves.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void LineInterposer::registerDevice(const std::string& path)
{
    dev_t dev{};
    if (!deviceOfPath(path, dev))
        return;
    std::lock_guard<std::mutex> g(lock());
    // Registering again resets the lines and drops all records.
    devices()[dev] = Device{};
}

void LineInterposer::unregisterDevice(const std::string& path)
{
    dev_t dev{};
    if (!deviceOfPath(path, dev))
        return;
    std::lock_guard<std::mutex> g(lock());
    devices().erase(dev);
}

void LineInterposer::setInputLines(const std::string& path, int bits)
{
    // For example, DTR|CD stores only CD.
    withDevice(path, [bits](Device& d) { d.inputs = bits & ~kOutputLines; });
}

int LineInterposer::lines(const std::string& path)
{
    return withDevice(path, [](Device& d) { return d.outputs | d.inputs; });
}

void LineInterposer::setOutputHeld(const std::string& path, bool held)
{
    withDevice(path, [held](Device& d) { d.outputHeld = held; });
}

std::vector<ModemCall> LineInterposer::modemCalls(const std::string& path)
{
    return withDevice(path, [](Device& d) { return d.calls; });
}

std::vector<LineSetting> LineInterposer::settings(const std::string& path)
{
    return withDevice(path, [](Device& d) { return d.settings; });
}

std::vector<int> LineInterposer::flushes(const std::string& path)
{
    return withDevice(path, [](Device& d) { return d.flushes; });
}

void LineInterposer::clearRecords(const std::string& path)
{
    withDevice(path, [](Device& d) {
        d.calls.clear();
        d.settings.clear();
        d.flushes.clear();
    });
}

}  // namespace tp::testkit

using tp::testkit::Device;
using tp::testkit::deviceOfFd;
using tp::testkit::lock;

// glibc declares ioctl(int, unsigned long, ...); every request passes at most one pointer.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list ap;
    va_start(ap, request);
    // One pointer-sized argument is read whatever the request and passed on unchanged.
    void* arg = va_arg(ap, void*);
    va_end(ap);

    bool modem =
        request == TIOCMGET || request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET;
    if (modem) {
        std::lock_guard<std::mutex> g(lock());
        if (Device* d = deviceOfFd(fd)) {
            int* bits = static_cast<int*>(arg);
            // A null pointer on a registered device fails here and never reaches the real ioctl.
            if (!bits) {
                errno = EFAULT;
                return -1;
            }
            // For example, with outputs DTR and inputs CD, TIOCMSET of RTS|CD leaves outputs RTS,
            // and TIOCMGET then reads RTS|CD; inputs are never changed by the handler.
            if (request == TIOCMGET)
                *bits = d->outputs | d->inputs;
            else if (request == TIOCMBIS)
                d->outputs |= *bits & tp::testkit::kOutputLines;
            else if (request == TIOCMBIC)
                d->outputs &= ~*bits;
            else
                d->outputs = *bits & tp::testkit::kOutputLines;
            // For TIOCMGET the recorded bits are the value just returned.
            d->calls.push_back({request, *bits});
            return 0;
        }
    }
    if (request == TIOCOUTQ) {
        std::lock_guard<std::mutex> g(lock());
        Device* d = deviceOfFd(fd);
        // Unless the queue is held, the real ioctl reports the actual queue.
        if (d && d->outputHeld && arg) {
            *static_cast<int*>(arg) = 1;
            return 0;
        }
    }
    using Ioctl = int (*)(int, unsigned long, ...);
    // Resolved once; static initialisation is thread-safe.
    static Ioctl real = tp::testkit::realCall<Ioctl>("ioctl");
    return real(fd, request, arg);
}

extern "C" int tcsetattr(int fd, int action, const struct termios* tio) noexcept
{
    if (tio) {
        std::lock_guard<std::mutex> g(lock());
        // The setting is recorded before the real call, so it is kept even if that call fails.
        if (Device* d = deviceOfFd(fd))
            d->settings.push_back({action, *tio});
    }
    using Tcsetattr = int (*)(int, int, const struct termios*);
    static Tcsetattr real = tp::testkit::realCall<Tcsetattr>("tcsetattr");
    return real(fd, action, tio);
}

extern "C" int tcflush(int fd, int queue) noexcept
{
    {
        // The scope releases the lock before the real tcflush runs.
        std::lock_guard<std::mutex> g(lock());
        if (Device* d = deviceOfFd(fd))
            d->flushes.push_back(queue);
    }
    using Tcflush = int (*)(int, int);
    static Tcflush real = tp::testkit::realCall<Tcflush>("tcflush");
    return real(fd, queue);
}
