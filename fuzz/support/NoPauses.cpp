// Pauses cost a harness nothing: a select() or poll() on no descriptors (how handlers wait a
// few milliseconds, as between a USB controller's mode requests) returns at once, as if the
// time had passed. Every other call goes to the C library. For harnesses that do not serve
// serial lines (ControllerLine.cpp does the same for those).
#include <dlfcn.h>
#include <poll.h>
#include <sys/select.h>

namespace {

template <class Fn>
Fn realCall(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

bool noDescriptors(int n, const fd_set* r, const fd_set* w, const fd_set* e)
{
    for (int fd = 0; fd < n && fd < FD_SETSIZE; ++fd)
        if ((r && FD_ISSET(fd, r)) || (w && FD_ISSET(fd, w)) || (e && FD_ISSET(fd, e)))
            return false;
    return true;
}

}  // namespace

extern "C" int select(int n, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet,
                      struct timeval* timeout)
{
    if (noDescriptors(n, readSet, writeSet, exceptSet))
        return 0;
    static const auto real =
        realCall<int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*)>("select");
    return real(n, readSet, writeSet, exceptSet, timeout);
}

extern "C" int poll(struct pollfd* fds, nfds_t n, int timeout)
{
    bool none = true;
    for (nfds_t i = 0; i < n; ++i)
        none = none && fds[i].fd < 0;
    if (none)
        return 0;
    static const auto real = realCall<int (*)(struct pollfd*, nfds_t, int)>("poll");
    return real(fds, n, timeout);
}
