// evwatch: prints what an input device reports, one event a line, read through libevdev.
//
//   evwatch [--count N] [--wait MS] (--name NAME | DEVICE)
//
// DEVICE is an event node (/dev/input/eventN); --name NAME waits up to --wait MS (default
// 10000) for an input device of that name to appear and reads that one. First line:
//   evwatch: NAME at NODE: PROPERTIES, KEYS, AXES     e.g. "direct, BTN_TOUCH, ABS_X 0-799,
//                                                     ABS_Y 0-479"
// then "ready" once it reads, then every event as "CODE VALUE" ("ABS_X 120", "BTN_TOUCH 1",
// "SYN_REPORT 0"), until the device goes away ("evwatch: gone") or N SYN_REPORTs were read.
// Exit status 0; 1 when the device cannot be found, opened or read; 2 for a usage mistake.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

void say(const std::string& line)
{
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// The event node of the input device called `name`, if there is one.
std::string nodeNamed(const std::string& name)
{
    DIR* dir = opendir("/sys/class/input");
    if (!dir)
        return "";
    std::string found;
    while (dirent* e = readdir(dir)) {
        if (strncmp(e->d_name, "event", 5) != 0)
            continue;
        std::ifstream in(std::string("/sys/class/input/") + e->d_name + "/device/name");
        std::string text;
        if (std::getline(in, text) && text == name) {
            found = std::string("/dev/input/") + e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string describe(libevdev* dev)
{
    std::string text;
    if (libevdev_has_property(dev, INPUT_PROP_DIRECT))
        text += "direct";
    for (unsigned code = 0; code <= KEY_MAX; ++code)
        if (libevdev_has_event_code(dev, EV_KEY, code))
            text +=
                std::string(text.empty() ? "" : ", ") + libevdev_event_code_get_name(EV_KEY, code);
    for (unsigned code = 0; code <= ABS_MAX; ++code) {
        if (!libevdev_has_event_code(dev, EV_ABS, code))
            continue;
        text += std::string(text.empty() ? "" : ", ") + libevdev_event_code_get_name(EV_ABS, code) +
                " " + std::to_string(libevdev_get_abs_minimum(dev, code)) + "-" +
                std::to_string(libevdev_get_abs_maximum(dev, code));
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string node, name;
    long count = -1, waitMs = 10000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--name" && i + 1 < argc)
            name = argv[++i];
        else if (arg == "--count" && i + 1 < argc)
            count = strtol(argv[++i], nullptr, 10);
        else if (arg == "--wait" && i + 1 < argc)
            waitMs = strtol(argv[++i], nullptr, 10);
        else if (arg.compare(0, 2, "--") != 0 && node.empty())
            node = arg;
        else
            node = name = "";
    }
    if (node.empty() == name.empty()) {
        fputs("usage: evwatch [--count N] [--wait MS] (--name NAME | DEVICE)\n", stderr);
        return 2;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (node.empty()) {
        node = nodeNamed(name);
        if (!node.empty())
            break;
        if (std::chrono::steady_clock::now() > until) {
            fprintf(stderr, "evwatch: no input device \"%s\" came within %ld ms\n", name.c_str(),
                    waitMs);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The node may come a moment after the device's sysfs entry.
    int fd = -1;
    while ((fd = open(node.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == ENOENT &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (fd < 0) {
        fprintf(stderr, "evwatch: cannot open %s: %s\n", node.c_str(), strerror(errno));
        return 1;
    }
    libevdev* dev = nullptr;
    const int made = libevdev_new_from_fd(fd, &dev);
    if (made < 0) {
        fprintf(stderr, "evwatch: %s is no input device: %s\n", node.c_str(), strerror(-made));
        return 1;
    }
    say(std::string("evwatch: ") + libevdev_get_name(dev) + " at " + node + ": " + describe(dev));
    say("ready");
    int status = 0;
    for (long reports = 0; count < 0 || reports < count;) {
        input_event ev;
        const int rc =
            libevdev_next_event(dev, LIBEVDEV_READ_FLAG_NORMAL | LIBEVDEV_READ_FLAG_BLOCKING, &ev);
        if (rc == -EAGAIN)
            continue;
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            say("SYN_DROPPED");
            continue;
        }
        if (rc == -ENODEV) {
            say("evwatch: gone");
            break;
        }
        if (rc < 0) {
            fprintf(stderr, "evwatch: reading %s: %s\n", node.c_str(), strerror(-rc));
            status = 1;
            break;
        }
        const char* code = libevdev_event_code_get_name(ev.type, ev.code);
        say(std::string(code ? code : "?") + " " + std::to_string(ev.value));
        if (ev.type == EV_SYN && ev.code == SYN_REPORT)
            ++reports;
    }
    libevdev_free(dev);
    close(fd);
    return status;
}
