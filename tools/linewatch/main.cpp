// linewatch: prints a serial port's line settings and modem lines each time they change, as the
// port's driver reports them (tcgetattr and TIOCMGET on a descriptor of its own): what a
// program on the port does to the line, seen from beside it.
//
//   linewatch [--interval MS] [--for MS] DEVICE
//
// One line per state, the first at once, each with the milliseconds since the start:
//   +1234 9600 cs8 -cstopb -parenb -crtscts clocal | dtr rts cts dsr cd (0x566)
// The modem part reads "modem n/a (reason)" where the driver has no modem lines (a pty). It
// samples every --interval MS (default 10) and ends after --for MS (default: when killed).
// Opening the port does what any open does to it (a serial driver raises DTR and RTS on the
// first open); reading the state changes nothing.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const char kUsage[] = "usage: linewatch [--interval MS] [--for MS] DEVICE\n";

bool parseMs(const char* text, long& value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 1 || v > 86400000)
        return false;
    value = v;
    return true;
}

long baud(speed_t s)
{
    static const struct {
        speed_t code;
        long bps;
    } kSpeeds[] = {{B0, 0},          {B300, 300},       {B1200, 1200},     {B2400, 2400},
                   {B4800, 4800},    {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
                   {B57600, 57600},  {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
                   {B921600, 921600}};
    for (const auto& e : kSpeeds)
        if (e.code == s)
            return e.bps;
    return -1;
}

std::string lineSettings(const termios& t)
{
    static const char* const kSizes[] = {"cs5", "cs6", "cs7", "cs8"};
    std::string s = std::to_string(baud(cfgetospeed(&t)));
    s += std::string(" ") + kSizes[(t.c_cflag & CSIZE) == CS5   ? 0
                                   : (t.c_cflag & CSIZE) == CS6 ? 1
                                   : (t.c_cflag & CSIZE) == CS7 ? 2
                                                                : 3];
    s += (t.c_cflag & CSTOPB) ? " cstopb" : " -cstopb";
    s += (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? " parenb parodd" : " parenb") : " -parenb";
    s += (t.c_cflag & CRTSCTS) ? " crtscts" : " -crtscts";
    s += (t.c_cflag & CLOCAL) ? " clocal" : " -clocal";
    return s;
}

std::string modemLines(int bits)
{
    static const struct {
        int bit;
        const char* name;
    } kLines[] = {{TIOCM_DTR, "dtr"}, {TIOCM_RTS, "rts"}, {TIOCM_CTS, "cts"},
                  {TIOCM_DSR, "dsr"}, {TIOCM_CAR, "cd"},  {TIOCM_RNG, "ri"}};
    std::string s;
    for (const auto& l : kLines)
        s += std::string(s.empty() ? "" : " ") + ((bits & l.bit) ? "" : "-") + l.name;
    char hex[16];
    std::snprintf(hex, sizeof hex, " (0x%x)", static_cast<unsigned>(bits));
    return s + hex;
}

std::string state(int fd)
{
    termios t{};
    std::string s = tcgetattr(fd, &t) == 0 ? lineSettings(t)
                                           : std::string("line n/a (") + std::strerror(errno) + ")";
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) == 0)
        s += " | " + modemLines(bits);
    else
        s += std::string(" | modem n/a (") + std::strerror(errno) + ")";
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    long intervalMs = 10, forMs = 0;
    const char* device = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--interval" || arg == "--for") && i + 1 < argc) {
            if (!parseMs(argv[++i], arg == "--for" ? forMs : intervalMs)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg.compare(0, 1, "-") != 0 && !device) {
            device = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!device) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const int fd = open(device, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "linewatch: cannot open %s: %s\n", device, std::strerror(errno));
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::string last;
    for (;;) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        const std::string now = state(fd);
        if (now != last) {
            std::printf("+%lld %s\n", static_cast<long long>(ms), now.c_str());
            std::fflush(stdout);
            last = now;
        }
        if (forMs && ms >= forMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    close(fd);
    return 0;
}
