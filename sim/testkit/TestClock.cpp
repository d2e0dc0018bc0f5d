#include "sim/testkit/TestClock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <dlfcn.h>
#include <mutex>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace tp::testkit {

struct QuietLine::State {
    dev_t device = 0;
    int controllerFd = -1;
    std::atomic<bool> busy{false};
};

namespace {

using Poll = int (*)(struct pollfd*, nfds_t, int);
using Select = int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*);
using TimeOfDay = int (*)(struct timeval*, void*);

template <class Fn>
Fn realCall(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

Poll realPoll()
{
    static const Poll real = realCall<Poll>("poll");
    return real;
}

// How long a wait on a line that is not quiet yet sleeps before it looks again.
constexpr int kLookAgainMs = 2;

// Flags only: the 32-bit panel has no lock-free 64-bit atomics, so the clock's counts are
// kept under lock().
std::atomic<bool> g_driven{false};
std::atomic<bool> g_timeOfDayFixed{false};
std::atomic<int> g_quietLines{0};  // lets every other poll skip the table
long long g_nowMs = 0;
long long g_timeOfDayUs = 0;  // while g_timeOfDayFixed

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

// The pauses cut short, the latest kPauseLog of them. A fixed ring, so that recording one
// allocates nothing a test counting a handler's allocations could see.
constexpr std::size_t kPauseLog = 4096;
long g_pauses[kPauseLog];
std::size_t g_pauseCount = 0;  // recorded since the last takePauses; guarded by lock()

std::vector<std::shared_ptr<QuietLine::State>>& quietLines()
{
    static std::vector<std::shared_ptr<QuietLine::State>> table;
    return table;
}

void advance(long long ms)
{
    std::lock_guard<std::mutex> g(lock());
    g_nowMs += ms;
    if (g_timeOfDayFixed)
        g_timeOfDayUs += ms * 1000;
}

int pollNow(struct pollfd* fds, nfds_t n)
{
    int r;
    do
        r = realPoll()(fds, n, 0);
    while (r < 0 && errno == EINTR);
    return r;
}

// The quiet-line declarations covering every descriptor of a wait for input; empty when
// any descriptor is not on a quiet line or the wait asks for more than input.
std::vector<std::shared_ptr<QuietLine::State>> quietLinesOf(const struct pollfd* fds, nfds_t n)
{
    std::vector<std::shared_ptr<QuietLine::State>> found;
    if (g_quietLines.load() == 0)
        return found;
    for (nfds_t i = 0; i < n; ++i) {
        struct stat st {};
        if (fds[i].fd < 0 || (fds[i].events & ~(POLLIN | POLLRDNORM | POLLPRI)) != 0 ||
            ::fstat(fds[i].fd, &st) != 0 || !S_ISCHR(st.st_mode))
            return {};
        std::lock_guard<std::mutex> g(lock());
        bool covered = false;
        for (const auto& line : quietLines()) {
            if (line->device == st.st_rdev) {
                found.push_back(line);
                covered = true;
            }
        }
        if (!covered)
            return {};
    }
    return found;
}

bool unreadInput(int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    return pollNow(&p, 1) > 0 && (p.revents & POLLIN) != 0;
}

// Nothing can come: no controller has a command it has not read, and none is busy. The
// queues are looked at first: a controller turns busy before it takes what was queued.
bool nothingCanCome(const std::vector<std::shared_ptr<QuietLine::State>>& lines)
{
    for (const auto& line : lines)
        if (line->controllerFd >= 0 && unreadInput(line->controllerFd))
            return false;
    for (const auto& line : lines)
        if (line->busy.load())
            return false;
    return true;
}

// A pause lets the controllers catch up first, as they would while it lasted: each takes
// what the handler sent and answers it (a handler that pauses after a command and then
// flushes its port must not flush the command away before its controller has read it). The
// pause's own length bounds how long that may take, in real time.
void pause(long ms)
{
    std::vector<std::shared_ptr<QuietLine::State>> controlled;
    if (g_quietLines.load() != 0) {
        std::lock_guard<std::mutex> g(lock());
        for (const auto& line : quietLines())
            if (line->controllerFd >= 0)
                controlled.push_back(line);
    }
    if (!controlled.empty()) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (!nothingCanCome(controlled) && Clock::now() < deadline) {
            struct pollfd none = {-1, 0, 0};
            realPoll()(&none, 1, kLookAgainMs);
        }
    }
    advance(ms);
    std::lock_guard<std::mutex> g(lock());
    g_pauses[g_pauseCount++ % kPauseLog] = ms;
}

int drivenWait(const std::vector<std::shared_ptr<QuietLine::State>>& lines, struct pollfd* fds,
               nfds_t n, int timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeout);
    for (;;) {
        int r = pollNow(fds, n);
        if (r != 0)
            return r;
        if (nothingCanCome(lines)) {
            // An answer written just before its controller turned idle is readable by now.
            r = pollNow(fds, n);
            if (r != 0)
                return r;
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            advance(std::max<long long>(0, timeout - waited.count()));
            return 0;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return 0;
        r = realPoll()(fds, n, static_cast<int>(std::min<long long>(left, kLookAgainMs)));
        if (r != 0)
            return r;
    }
}

bool noDescriptors(int nfds, const fd_set* r, const fd_set* w, const fd_set* e)
{
    const int limit = std::min(nfds, FD_SETSIZE);
    for (int fd = 0; fd < limit; ++fd)
        if ((r && FD_ISSET(fd, r)) || (w && FD_ISSET(fd, w)) || (e && FD_ISSET(fd, e)))
            return false;
    return true;
}

}  // namespace

void TestClock::setDriven(bool driven) { g_driven = driven; }
bool TestClock::driven() { return g_driven; }
long long TestClock::now()
{
    std::lock_guard<std::mutex> g(lock());
    return g_nowMs;
}

std::vector<long> TestClock::takePauses()
{
    std::lock_guard<std::mutex> g(lock());
    std::vector<long> taken;
    const std::size_t first = g_pauseCount > kPauseLog ? g_pauseCount - kPauseLog : 0;
    for (std::size_t i = first; i < g_pauseCount; ++i)
        taken.push_back(g_pauses[i % kPauseLog]);
    g_pauseCount = 0;
    return taken;
}

void TestClock::setTimeOfDay(long seconds)
{
    std::lock_guard<std::mutex> g(lock());
    g_timeOfDayUs = static_cast<long long>(seconds) * 1000000;
    g_timeOfDayFixed = true;
}

void TestClock::clearTimeOfDay() { g_timeOfDayFixed = false; }

DrivenTime::DrivenTime() : m_wasDriven(TestClock::driven()) { TestClock::setDriven(true); }
DrivenTime::~DrivenTime() { TestClock::setDriven(m_wasDriven); }

QuietLine::QuietLine(const std::string& device, int controllerFd)
{
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return;  // nothing to recognise the line by: its waits stay real
    m_state = std::make_shared<State>();
    m_state->device = st.st_rdev;
    m_state->controllerFd = controllerFd;
    std::lock_guard<std::mutex> g(lock());
    quietLines().push_back(m_state);
    ++g_quietLines;
}

QuietLine::~QuietLine()
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> g(lock());
    auto& table = quietLines();
    table.erase(std::remove(table.begin(), table.end(), m_state), table.end());
    --g_quietLines;
}

void QuietLine::setBusy(bool busy)
{
    if (m_state)
        m_state->busy = busy;
}

}  // namespace tp::testkit

using tp::testkit::g_driven;

extern "C" int poll(struct pollfd* fds, nfds_t n, int timeout)
{
    if (timeout > 0 && g_driven.load()) {
        if (n == 0) {
            tp::testkit::pause(timeout);
            return 0;
        }
        const auto lines = tp::testkit::quietLinesOf(fds, n);
        if (!lines.empty())
            return tp::testkit::drivenWait(lines, fds, n, timeout);
    }
    return tp::testkit::realPoll()(fds, n, timeout);
}

extern "C" int select(int nfds, fd_set* __restrict r, fd_set* __restrict w, fd_set* __restrict e,
                      struct timeval* __restrict tv)
{
    if (tv && (tv->tv_sec > 0 || tv->tv_usec > 0) && g_driven.load() &&
        tp::testkit::noDescriptors(nfds, r, w, e)) {
        tp::testkit::pause(static_cast<long>(tv->tv_sec) * 1000 + (tv->tv_usec + 999) / 1000);
        tv->tv_sec = 0;
        tv->tv_usec = 0;
        return 0;
    }
    static const tp::testkit::Select real = tp::testkit::realCall<tp::testkit::Select>("select");
    return real(nfds, r, w, e, tv);
}

extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) noexcept
{
    if (tp::testkit::g_timeOfDayFixed.load()) {
        std::lock_guard<std::mutex> g(tp::testkit::lock());
        tv->tv_sec = static_cast<time_t>(tp::testkit::g_timeOfDayUs / 1000000);
        tv->tv_usec = static_cast<suseconds_t>(tp::testkit::g_timeOfDayUs % 1000000);
        return 0;
    }
    static const tp::testkit::TimeOfDay real =
        tp::testkit::realCall<tp::testkit::TimeOfDay>("gettimeofday");
    return real(tv, tz);
}
