/*
 * Keeps a process-wide map from raw device descriptors to their control transports, guarded by one
 * mutex. setControlTransport adds, replaces or removes an entry, and controlTransport looks one up
 * under the same lock.
 */
#include "host/usb/ControlTransport.h"

#include <map>
#include <mutex>

namespace host {
namespace usb {

namespace {

struct Registry {
    std::mutex lock;
    std::map<int, std::shared_ptr<ControlTransport>> byFd;
};

Registry& registry()
{
    // A function-local static is built on its first use, so registering works whatever order other
    // statics start in.
    static Registry r;
    return r;
}

}  // namespace

ControlTransport::~ControlTransport() {}

void setControlTransport(int fd, std::shared_ptr<ControlTransport> transport)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (transport)
        r.byFd[fd] = std::move(transport);
    else
        r.byFd.erase(fd);
}

std::shared_ptr<ControlTransport> controlTransport(int fd)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto found = r.byFd.find(fd);
    // The caller gets its own shared_ptr, which keeps the transport alive even if it is removed
    // from the map meanwhile.
    return found == r.byFd.end() ? nullptr : found->second;
}

}  // namespace usb
}  // namespace host
