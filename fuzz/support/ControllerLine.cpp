/*
 * Serves the traffic of two ptys from a model instead of the kernel. open() creates both ptys and
 * records their device numbers. play() or answer() loads the controller's bytes and resets each
 * line. The overriding read, write, poll, select, ioctl and terminal calls find a descriptor's
 * Line by device number through lineOf() and act on it; any other descriptor goes to the next
 * definition found by dlsym. Opens under the settings folder are sent to memfd copies of the table
 * that setFile() fills.
 */
#include "fuzz/support/ControllerLine.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <map>

namespace fuzzline {

namespace {

// Finds the next definition of `name` after this object (RTLD_NEXT), so an override can reach the
// C library's own call instead of calling itself; each caller caches the pointer in a static.
template <class Fn>
Fn realCall(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// One pty's model. Only g_lines[0] is ever given bytes, so a read on the PC's line finds left() ==
// 0 and reports a hang-up at once.
struct Line {
    std::string path;
    // The slave's st_rdev, which lineOf() matches; a descriptor opened again on the same path has
    // the same device, so it is still served.
    dev_t device = 0;
    int master = -1;
    // What the far end sends: the controller's bytes, nothing from the PC.
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Bytes consumed from data; it never passes size, because read() caps each read at left().
    size_t taken = 0;
    Options options;
    int outputLines = TIOCM_DTR | TIOCM_RTS;  // raised when the port opens
    // Every byte write() accepted since play(); TIOCOUTQ derives the stuck queue's length from it.
    size_t written = 0;
    termios settings{};        // what the handler set; the pty itself keeps its own
    bool silentAtEnd = false;  // answer(): no more bytes is silence, not a hang-up

    size_t left() const { return size - taken; }
};

Line g_lines[2];  // the controller's port, the PC's
// Set only once both ptys are open; until then lineOf() returns null and every call goes to the C
// library.
bool g_open = false;

// A function-local static, so the table is built on first use, whatever order static objects are
// initialised in.
std::map<std::string, std::string>& files()
{
    static std::map<std::string, std::string> table;
    return table;
}

// The line `fd` is open on, or null. Plug-ins and the host run on one thread here, but the
// check itself must stay cheap and reentrant: it only asks the kernel.
Line* lineOf(int fd)
{
    if (!g_open || fd < 0)
        return nullptr;
    struct stat st;
    // Only character devices are compared, so a regular file or pipe can never be taken for a
    // line.
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return nullptr;
    for (Line& l : g_lines)
        if (st.st_rdev == l.device)
            return &l;
    return nullptr;
}

bool openPty(Line& line)
{
    // The master stays open for the whole process, which keeps the slave path valid; the slave is
    // opened only by whoever uses the path.
    line.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line.master < 0 || grantpt(line.master) != 0 || unlockpt(line.master) != 0)
        return false;
    const char* name = ptsname(line.master);
    if (!name)
        return false;
    line.path = name;
    struct stat st;
    // The device comes from stat() on the slave's path, which is what fstat() reports for any
    // descriptor opened there.
    if (stat(name, &st) != 0)
        return false;
    line.device = st.st_rdev;
    return true;
}

const char kSettingsFolder[] = "/opt/touch/";

bool isSettingsPath(const char* path)
{
    // sizeof - 1 leaves out the terminating null, so "/opt/touch/a" matches and "/opt/touch"
    // without its slash does not.
    return path && strncmp(path, kSettingsFolder, sizeof kSettingsFolder - 1) == 0;
}

// A descriptor holding the contents of a settings file, or -1 (ENOENT) when it has none.
int settingsFile(const char* path)
{
    // Each open gets its own memfd, so every opener reads from offset 0. An empty entry gives an
    // empty file, not ENOENT.
    auto it = files().find(path);
    if (it == files().end()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = memfd_create("settings", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    const std::string& text = it->second;
    static const auto realWrite = realCall<ssize_t (*)(int, const void*, size_t)>("write");
    if (!text.empty() && realWrite(fd, text.data(), text.size()) != ssize_t(text.size())) {
        close(fd);
        errno = EIO;
        return -1;
    }
    // Rewinds past the bytes just written, which left the offset at the end.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// O_WRONLY and O_RDWR both count as writing.
bool writesFile(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

// Any of w, a or + counts, so "r+" is treated as writing.
bool writesFile(const char* mode) { return strpbrk(mode, "wa+") != nullptr; }

}  // namespace

bool open()
{
    // Later calls reopen nothing, so the paths stay the same for the whole process.
    if (g_open)
        return true;
    for (Line& l : g_lines)
        if (!openPty(l))
            return false;
    g_open = true;
    return true;
}

const char* controllerPath() { return g_lines[0].path.c_str(); }
const char* pcPath() { return g_lines[1].path.c_str(); }

void play(const uint8_t* data, size_t size, const Options& options)
{
    // Resets the PC's line as well, which is given no bytes: 9600 baud, 8 data bits, receiver on,
    // modem control ignored, with DTR and RTS raised as on a fresh open.
    for (Line& l : g_lines) {
        l.data = nullptr;
        l.size = l.taken = l.written = 0;
        l.options = options;
        l.outputLines = TIOCM_DTR | TIOCM_RTS;
        l.silentAtEnd = false;
        l.settings = termios{};
        l.settings.c_cflag = B9600 | CS8 | CREAD | CLOCAL;
    }
    g_lines[0].data = data;
    g_lines[0].size = size;
}

void answer(const uint8_t* data, size_t size, const Options& options)
{
    play(data, size, options);
    // Only the controller's line falls silent; the PC's line still reports a hang-up.
    g_lines[0].silentAtEnd = true;
}

// Also true when nothing was given: after play(nullptr, 0), taken and size are both 0.
bool hungUp() { return g_lines[0].taken == g_lines[0].size; }

size_t taken() { return g_lines[0].taken; }

size_t written() { return g_lines[0].written; }

void setFile(const std::string& path, const uint8_t* data, size_t size)
{
    files()[path].assign(reinterpret_cast<const char*>(data), size);
}

void clearFiles() { files().clear(); }

}  // namespace fuzzline

using fuzzline::Line;
using fuzzline::lineOf;
using fuzzline::realCall;

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    Line* l = lineOf(fd);
    if (!l) {
        static const auto real = realCall<ssize_t (*)(int, void*, size_t)>("read");
        return real(fd, buffer, count);
    }
    // A zero-length read returns 0 before the hang-up check, so it never reports EIO.
    if (count == 0)
        return 0;
    // Silence from answer() is not consulted here: a read that does not wait first always sees the
    // hang-up.
    if (l->left() == 0) {
        if (l->options.hangUpWithError) {
            errno = EIO;
            return -1;
        }
        return 0;
    }
    // Example: 10 bytes left, 8 asked, chunk 3 gives n = 8, then 3.
    size_t n = count < l->left() ? count : l->left();
    if (l->options.chunk > 0 && n > l->options.chunk)
        n = l->options.chunk;
    memcpy(buffer, l->data + l->taken, n);
    l->taken += n;
    return static_cast<ssize_t>(n);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    Line* l = lineOf(fd);
    if (!l) {
        static const auto real = realCall<ssize_t (*)(int, const void*, size_t)>("write");
        return real(fd, buffer, count);
    }
    // The bytes are dropped, and the full count is returned, so a handler never sees a short
    // write.
    l->written += count;
    return static_cast<ssize_t>(count);
}

extern "C" int poll(struct pollfd* fds, nfds_t n, int timeout)
{
    static const auto real = realCall<int (*)(struct pollfd*, nfds_t, int)>("poll");
    if (n == 0)
        return 0;  // a pause
    // With no line among the descriptors, the real poll waits with the caller's time-out.
    // Otherwise nothing waits: lines answer from the model and other descriptors from a
    // zero-timeout real poll.
    bool ours = false;
    for (nfds_t i = 0; i < n; ++i)
        ours = ours || lineOf(fds[i].fd) != nullptr;
    if (!ours)
        return real(fds, n, timeout);
    int ready = 0;
    for (nfds_t i = 0; i < n; ++i) {
        fds[i].revents = 0;
        if (Line* l = lineOf(fds[i].fd)) {
            // Bytes to read, or the hang-up that a read reports: readable either way.
            const bool silent = l->left() == 0 && l->silentAtEnd;
            if ((fds[i].events & POLLIN) && !silent)
                fds[i].revents |= POLLIN;
            // POLLHUP is reported even when not asked for, as the kernel does.
            if (l->left() == 0 && !silent)
                fds[i].revents |= POLLHUP;
            if (fds[i].events & POLLOUT)
                fds[i].revents |= POLLOUT;
        } else if (fds[i].fd >= 0) {
            struct pollfd one = fds[i];
            if (real(&one, 1, 0) > 0)
                fds[i].revents = one.revents;
        }
        if (fds[i].revents)
            ++ready;
    }
    return ready;
}

extern "C" int select(int n, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet,
                      struct timeval* timeout)
{
    static const auto real =
        realCall<int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*)>("select");
    if (n <= 0 || (!readSet && !writeSet && !exceptSet))
        return 0;  // a pause
    bool ours = false;
    for (int fd = 0; fd < n && fd < FD_SETSIZE; ++fd) {
        const bool asked = (readSet && FD_ISSET(fd, readSet)) ||
                           (writeSet && FD_ISSET(fd, writeSet)) ||
                           (exceptSet && FD_ISSET(fd, exceptSet));
        ours = ours || (asked && lineOf(fd) != nullptr);
    }
    if (!ours)
        return real(n, readSet, writeSet, exceptSet, timeout);
    int ready = 0;
    // In a set that names a line, other descriptors are cleared without being checked, and
    // exceptSet is emptied. A line in both the read and write sets counts twice, as select()
    // counts bits.
    for (int fd = 0; fd < n && fd < FD_SETSIZE; ++fd) {
        Line* l = lineOf(fd);
        if (readSet && FD_ISSET(fd, readSet)) {
            if (l && !(l->left() == 0 && l->silentAtEnd))
                ++ready;
            else
                FD_CLR(fd, readSet);
        }
        if (writeSet && FD_ISSET(fd, writeSet)) {
            if (l)
                ++ready;
            else
                FD_CLR(fd, writeSet);
        }
        if (exceptSet)
            FD_CLR(fd, exceptSet);
    }
    return ready;
}

// glibc declares ioctl(int, unsigned long, ...); every request here passes at most one pointer.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list ap;
    va_start(ap, request);
    // Exactly one pointer-sized argument is read, whatever the request; every request handled
    // below takes an int pointer.
    void* arg = va_arg(ap, void*);
    va_end(ap);
    Line* l = lineOf(fd);
    if (!l) {
        static const auto real = realCall<int (*)(int, unsigned long, void*)>("ioctl");
        return real(fd, request, arg);
    }
    int* bits = static_cast<int*>(arg);
    const int outputs = TIOCM_DTR | TIOCM_RTS;
    switch (request) {
    case TIOCMGET:
        *bits = (l->outputLines & outputs) | (l->options.inputLines & ~outputs);
        return 0;
    case TIOCMBIS:
        // Only DTR and RTS can change; input bits in *bits are ignored.
        l->outputLines |= *bits & outputs;
        return 0;
    case TIOCMBIC:
        l->outputLines &= ~(*bits & outputs);
        return 0;
    case TIOCMSET:
        l->outputLines = *bits & outputs;
        return 0;
    case TIOCOUTQ:
        *bits = l->options.outputStuck ? static_cast<int>(l->written & 0xFFFF) + 1 : 0;
        return 0;
    case TIOCINQ:
        *bits = static_cast<int>(l->left() > 0xFFFF ? 0xFFFF : l->left());
        return 0;
    default: {
        static const auto real = realCall<int (*)(int, unsigned long, void*)>("ioctl");
        return real(fd, request, arg);
    }
    }
}

extern "C" int tcdrain(int fd)
{
    Line* l = lineOf(fd);
    if (!l) {
        static const auto real = realCall<int (*)(int)>("tcdrain");
        return real(fd);
    }
    if (l->options.outputStuck) {
        // The port would wait here for ever: the controller never takes what is queued.
        fprintf(stderr, "fuzz: tcdrain on a line whose output never drains blocks for ever\n");
        // Returning would tell the handler the queue had drained, which a stuck line never does;
        // abort() ends the input as a crash.
        abort();
    }
    return 0;
}

// Line settings live in the model: a pty cannot take all a serial port can (it keeps 8 data
// bits, and the C library reports the 7 a handler asked for as refused).
extern "C" int tcgetattr(int fd, struct termios* tio) noexcept
{
    Line* l = lineOf(fd);
    if (!l) {
        static const auto real = realCall<int (*)(int, struct termios*)>("tcgetattr");
        return real(fd, tio);
    }
    *tio = l->settings;
    return 0;
}

extern "C" int tcsetattr(int fd, int action, const struct termios* tio) noexcept
{
    Line* l = lineOf(fd);
    if (!l) {
        static const auto real = realCall<int (*)(int, int, const struct termios*)>("tcsetattr");
        return real(fd, action, tio);
    }
    // All three accepted actions store at once; with no real queue, there is nothing to drain or
    // flush first.
    if (action != TCSANOW && action != TCSADRAIN && action != TCSAFLUSH) {
        errno = EINVAL;
        return -1;
    }
    l->settings = *tio;
    return 0;
}

extern "C" int tcflush(int fd, int queue) noexcept
{
    // Nothing is discarded: data and taken are left as they are.
    if (lineOf(fd))
        return 0;
    static const auto real = realCall<int (*)(int, int)>("tcflush");
    return real(fd, queue);
}

namespace {

mode_t modeArgument(int flags, va_list ap)
{
    // The third argument exists only with O_CREAT or O_TMPFILE. O_TMPFILE includes O_DIRECTORY's
    // bit, so the whole mask is compared.
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    // A mode_t passed through "..." arrives promoted to unsigned int.
    return creates ? static_cast<mode_t>(va_arg(ap, unsigned int)) : 0;
}

int openSettings(const char* path, int flags)
{
    if (fuzzline::writesFile(flags)) {
        static const auto real = realCall<int (*)(const char*, int, ...)>("open");
        // Whatever flags were asked for, writes go to /dev/null, so a handler's writes succeed and
        // vanish while the table stays unchanged.
        return real("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    return fuzzline::settingsFile(path);
}

FILE* fopenSettings(const char* path, const char* mode)
{
    if (fuzzline::writesFile(mode)) {
        static const auto real = realCall<FILE* (*)(const char*, const char*)>("fopen");
        return real("/dev/null", "w");
    }
    const int fd = fuzzline::settingsFile(path);
    return fd < 0 ? nullptr : fdopen(fd, "r");
}

}  // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    if (fuzzline::isSettingsPath(path))
        return openSettings(path, flags);
    static const auto real = realCall<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    if (fuzzline::isSettingsPath(path))
        return openSettings(path, flags);
    static const auto real = realCall<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

// fopen and fopen64 are both overridden, so a plug-in calling either one is served.
extern "C" FILE* fopen(const char* __restrict path, const char* __restrict mode)
{
    if (fuzzline::isSettingsPath(path))
        return fopenSettings(path, mode);
    static const auto real = realCall<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

extern "C" FILE* fopen64(const char* __restrict path, const char* __restrict mode)
{
    if (fuzzline::isSettingsPath(path))
        return fopenSettings(path, mode);
    static const auto real = realCall<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}
