/*
 * Carries out the line helpers. mdelay pauses with a select on no descriptors. waitReadable and
 * waitWritable share one poll loop that fixes its deadline once, so a poll cut short by a signal
 * resumes with only the time left. readReply builds on waitReadable to gather a reply piece by
 * piece until it is full, terminated, silent or broken. logRawFailure turns a failed makeRaw
 * result into the handlers' log line.
 */
#include "serial/SerialLine/SerialLine.h"

#include "util/Logger.h"

#include <cerrno>
#include <poll.h>
#include <sys/select.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace serial_line {

void mdelay(int ms)
{
    // Zero or negative waits return at once without a system call.
    if (ms <= 0)
        return;
    struct timeval tv;
    tv.tv_sec = 0;
    tv.tv_usec = ms * 1000;
    select(0, nullptr, nullptr, nullptr, &tv);
}

namespace {

long long nowMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and truncated nanoseconds become milliseconds: 3 s plus 450999999 ns gives 3450.
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// poll rather than select: the descriptor may lie above FD_SETSIZE in a busy process.
int waitFor(int fd, short events, int ms)
{
    // When the time left reaches 0, the poll still runs with a 0 time-out, so a descriptor that is
    // already ready is still reported.
    const long long deadline = nowMs() + ms;
    for (;;) {
        struct pollfd p;
        p.fd = fd;
        p.events = events;
        p.revents = 0;
        const long long left = deadline - nowMs();
        const int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (r > 0) {
            // POLLNVAL means fd is not open, so it is turned into -1 with EBADF. Other events,
            // POLLHUP and POLLERR among them, count as ready, and the caller's read then meets the
            // end or the error.
            if (p.revents & POLLNVAL) {
                errno = EBADF;
                return -1;
            }
            return 1;
        }
        if (r == 0)
            return 0;
        // Only EINTR retries. Any other failure returns -1 with poll's errno.
        if (errno != EINTR)
            return -1;
    }
}

}  // namespace

int waitReadable(int fd, int ms) { return waitFor(fd, POLLIN, ms); }
int waitWritable(int fd, int ms) { return waitFor(fd, POLLOUT, ms); }

Reply readReply(int fd, unsigned char* buf, size_t want, int firstWaitMs, int nextWaitMs,
                unsigned char terminator)
{
    Reply reply;
    while (reply.count < want) {
        const int ready = waitReadable(fd, reply.count == 0 ? firstWaitMs : nextWaitMs);
        if (ready <= 0) {
            // A time-out or error after bytes have arrived ends the reply with what was stored.
            // silent and readErrno only describe a reply whose count is 0.
            if (reply.count == 0) {
                if (ready == 0)
                    reply.silent = true;
                else
                    reply.readErrno = errno;
            }
            break;
        }
        const ssize_t n = read(fd, buf + reply.count, want - reply.count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (reply.count == 0)
                reply.readErrno = n < 0 ? errno : EIO;
            break;
        }
        const size_t start = reply.count;
        reply.count += static_cast<size_t>(n);
        bool ended = false;
        // Only the newly stored bytes are scanned, and index 0 is skipped, so a terminator in the
        // first byte does not end the reply. For example, with want 8 and terminator '\r', the
        // pieces "\x01" and "0\r" give count 3 and stop.
        for (size_t i = start; i < reply.count; ++i) {
            if (i > 0 && buf[i] == terminator)
                ended = true;
        }
        if (ended)
            break;
    }
    return reply;
}

void logRawFailure(RawResult result, const char* className)
{
    if (result == RawResult::GetFailed)
        Logger::Instance()->DiagnosticString(oidInput, 2, "%s::Switch Baud Rate - tcgetattr failed",
                                             className);
    else if (result == RawResult::SetFailed)
        Logger::Instance()->DiagnosticString(oidInput, 2, "%s::Switch Baud Rate - tcsetattr failed",
                                             className);
}

}  // namespace serial_line
