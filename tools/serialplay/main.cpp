// serialplay: plays a serial plug-in's emulated controller on a terminal device, so that the
// plug-in runs on the far side of a real serial line (the panel at the end of a null-modem
// cable, or a virtual machine whose UART is the host end of a pty) while its controller is the
// emulator that `touchhost --emulate` uses.
//
//   serialplay [--trace] [--wait MS] [--linger MS] PLUGIN DEVICE
//
// The emulator plays on a pty of its own; this program relays between that pty and DEVICE. It
// prints "serialplay: PLUGIN's controller on DEVICE, waiting for the panel" once DEVICE is
// open (input already waiting there is dropped), and starts the emulator when the panel first
// sends something: the controllers here all wait for a command first. Once the emulator has
// played its stroke the line stays up --linger MS more (default 1000), then the program exits
// 0. It exits 1 when DEVICE cannot be used, the plug-in has no serial emulator, the panel said
// nothing within --wait MS (default 30000) or DEVICE hung up; 2 on a usage mistake. --trace
// prints what crosses the line: "[ms] < hex |text|" from the panel, "> ..." to it.

#include "sim/controllers/EmulatorRegistry.h"
#include "sim/controllers/PtyLine.h"
#include "sim/controllers/UsbEmulator.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string plugin, device;
    bool trace = false;
    int waitMs = 30000;
    int lingerMs = 1000;
};

const char kUsage[] = "usage: serialplay [--trace] [--wait MS] [--linger MS] PLUGIN DEVICE\n";

bool parseMs(const char* text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 3600000)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseOptions(int argc, char** argv, Options& o)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--wait" || arg == "--linger") {
            if (i + 1 == argc || !parseMs(argv[++i], arg == "--wait" ? o.waitMs : o.lingerMs))
                return false;
        } else if (arg.compare(0, 2, "--") == 0) {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        return false;
    o.plugin = positional[0];
    o.device = positional[1];
    return true;
}

void say(const std::string& text)
{
    std::printf("serialplay: %s\n", text.c_str());
    std::fflush(stdout);
}

int fail(const std::string& text)
{
    std::fprintf(stderr, "serialplay: %s\n", text.c_str());
    return 1;
}

// The device's end of the line: raw bytes both ways, modem lines ignored, stale input dropped.
int openDevice(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &tio);
        tcflush(fd, TCIFLUSH);
    }
    return fd;
}

class Tracer {
public:
    explicit Tracer(bool on) : m_on(on), m_start(Clock::now()) {}

    void chunk(char direction, const unsigned char* data, std::size_t n) const
    {
        if (!m_on)
            return;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start);
        std::string hex, text;
        for (std::size_t i = 0; i < n; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%02x ", data[i]);
            hex += b;
            text += (data[i] >= 0x20 && data[i] < 0x7f) ? static_cast<char>(data[i]) : '.';
        }
        std::printf("[%6lld ms] %c %s|%s|\n", static_cast<long long>(ms.count()), direction,
                    hex.c_str(), text.c_str());
        std::fflush(stdout);
    }

private:
    bool m_on;
    Clock::time_point m_start;
};

bool writeAll(int fd, const unsigned char* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w > 0) {
            data += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

// Moves what is waiting on `from` to `to`; false when `from` has gone.
bool pass(int from, int to, char direction, const Tracer& tracer)
{
    unsigned char buf[256];
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n > 0) {
        tracer.chunk(direction, buf, static_cast<std::size_t>(n));
        writeAll(to, buf, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

int run(const Options& o)
{
    auto emulator = tp::sim::EmulatorRegistry::create(o.plugin);
    if (!emulator) {
        if (tp::sim::EmulatorRegistry::createUsb(o.plugin))
            return fail(o.plugin + " is a USB plug-in: serialplay plays serial controllers");
        return fail("no emulated controller for " + o.plugin);
    }
    std::string error;
    const int device = openDevice(o.device, error);
    if (device < 0)
        return fail(error);
    tp::sim::PtyLine line;
    const int handlerEnd = ::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (handlerEnd < 0)
        return fail("cannot open " + line.slavePath() + ": " + std::strerror(errno));
    const Tracer tracer(o.trace);

    say(o.plugin + "'s controller on " + o.device + ", waiting for the panel");
    pollfd first{device, POLLIN, 0};
    const int ready = ::poll(&first, 1, o.waitMs);
    if (ready == 0)
        return fail("the panel said nothing within " + std::to_string(o.waitMs) + " ms");
    if (ready < 0 || (first.revents & POLLIN) == 0)
        return fail(o.device + " hung up");

    std::atomic<bool> played{false};
    std::thread player([&] {
        emulator->run(line);
        line.waitConsumed();
        played = true;
    });
    Clock::time_point lingerEnd{};
    for (;;) {
        if (played && lingerEnd == Clock::time_point{})
            lingerEnd = Clock::now() + std::chrono::milliseconds(o.lingerMs);
        if (lingerEnd != Clock::time_point{} && Clock::now() >= lingerEnd)
            break;
        pollfd p[2] = {{device, POLLIN, 0}, {handlerEnd, POLLIN, 0}};
        if (::poll(p, 2, 20) < 0 && errno != EINTR)
            break;
        bool gone = false;
        if (p[0].revents & POLLIN)
            gone = !pass(device, handlerEnd, '<', tracer);
        else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            gone = true;
        if (gone) {
            // The panel's side is gone; the emulator may be waiting out a long time-out.
            std::fflush(nullptr);
            std::fprintf(stderr, "serialplay: %s hung up\n", o.device.c_str());
            std::_Exit(1);
        }
        if (p[1].revents & POLLIN)
            pass(handlerEnd, device, '>', tracer);
    }
    player.join();
    ::close(handlerEnd);
    ::close(device);
    say("stroke played");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return run(o);
}
