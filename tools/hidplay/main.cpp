// hidplay: a USB touch controller as a HID device of the running kernel, through uhid, so that
// the kernel's HID core and hidraw serve it as they serve a real one (touchhost --hidraw on
// the other end).
//
//   hidplay [--bus usb|virtual] [--name NAME] --emulate CLASS
//   hidplay [--bus usb|virtual] [--name NAME] FILE
//
// --emulate CLASS: the USB emulator of plug-in class CLASS (touchhost --list-emulators=usb)
// gives the device: its ids, its report descriptor (of its first HID interface, or of
// --interface N), its stroke, and its answers to feature requests (its control()). FILE: a
// hid-recorder file (host/tests/hid-descriptors/*.rdesc, or a recording with E: lines): its
// ids, its report descriptor and its reports; feature reads are answered with zeros.
//
// Commands, one a line on standard input:
//   play            send the stroke (or the recording's reports) with their timing
//   input HEX...    send one input report
//   destroy         take the device away (also at the end of standard input)
//
// Standard output, one line each:
//   hidplay: NAME (VVVV:PPPP) is /dev/hidrawN      once the kernel made the node
//   hidplay: open | close                           the first open and the last close
//   hidplay: GET_REPORT feature N -> HEX | stall
//   hidplay: SET_REPORT feature N: HEX -> ack | stall
//   hidplay: output report: HEX
//   hidplay: played N reports
//   hidplay: destroyed
// Exit status 0; 1 when /dev/uhid cannot be used or the device cannot be made; 2 for a usage
// mistake.

#include <errno.h>
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/hid/HidDescriptor.h"
#include "host/usb/HidRecording.h"
#include "sim/controllers/UsbEmulator.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

struct Options {
    std::string emulate, file, name;
    int interfaceNumber = -1;
    uint32_t bus = 0x03;  // BUS_USB
};

const char kUsage[] =
    "usage: hidplay [--bus usb|virtual] [--name NAME] [--interface N] --emulate CLASS\n"
    "       hidplay [--bus usb|virtual] [--name NAME] FILE\n";

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--emulate" && hasValue) {
            o.emulate = argv[++i];
        } else if (arg == "--name" && hasValue) {
            o.name = argv[++i];
        } else if (arg == "--interface" && hasValue) {
            o.interfaceNumber = atoi(argv[++i]);
        } else if (arg == "--bus" && hasValue) {
            const std::string bus = argv[++i];
            if (bus != "usb" && bus != "virtual")
                return false;
            o.bus = bus == "usb" ? 0x03 : 0x06;
        } else if (arg.compare(0, 2, "--") == 0 || !o.file.empty()) {
            return false;
        } else {
            o.file = arg;
        }
    }
    return o.emulate.empty() != o.file.empty();
}

std::string hex(const uint8_t* data, size_t length)
{
    std::string text;
    char b[4];
    for (size_t i = 0; i < length; ++i) {
        snprintf(b, sizeof b, i ? " %02x" : "%02x", data[i]);
        text += b;
    }
    return text;
}

void say(const std::string& line)
{
    printf("hidplay: %s\n", line.c_str());
    fflush(stdout);
}

bool parseHex(const std::string& text, Bytes& bytes)
{
    bytes.clear();
    size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            return !bytes.empty();
        char* end = nullptr;
        const unsigned long v = strtoul(text.c_str() + at, &end, 16);
        const size_t used = static_cast<size_t>(end - (text.c_str() + at));
        if (used == 0 || used > 2 || v > 0xFF)
            return false;
        bytes.push_back(static_cast<uint8_t>(v));
        at += used;
    }
}

// The device as the kernel gets it, and what answers its feature requests.
struct Device {
    std::string name;
    uint16_t vendor = 0, product = 0;
    int interfaceNumber = 0;
    Bytes descriptor;
    std::vector<tp::sim::TimedReport> stroke;
    std::unique_ptr<tp::sim::UsbControllerEmulator> emulator;
    hid::Descriptor parsed;
};

bool loadDevice(const Options& o, Device& d, std::string& error)
{
    if (!o.emulate.empty()) {
        d.emulator = tp::sim::EmulatorRegistry::createUsb(o.emulate);
        if (!d.emulator) {
            error = "no USB emulator for " + o.emulate + " (touchhost --list-emulators=usb)";
            return false;
        }
        const host::usb::DeviceDescriptors all = d.emulator->descriptors();
        auto report =
            o.interfaceNumber >= 0 ? all.reports.find(o.interfaceNumber) : all.reports.begin();
        if (report == all.reports.end()) {
            error = o.emulate + "'s device has no such HID interface";
            return false;
        }
        d.interfaceNumber = report->first;
        d.descriptor = report->second;
        d.vendor = all.vendor();
        d.product = all.product();
        d.stroke = d.emulator->stroke();
        d.name = o.emulate;
        const uint8_t product = all.device.size() >= 18 ? all.device[15] : 0;
        auto text = all.strings.find(product);
        if (product && text != all.strings.end()) {
            std::string name;
            for (size_t i = 2; i + 1 < text->second.size(); i += 2)
                name += static_cast<char>(text->second[i]);
            d.name = name;
        }
    } else {
        host::usb::HidRecording recording;
        if (!host::usb::readHidRecording(o.file, recording, &error))
            return false;
        d.vendor = recording.vendor;
        d.product = recording.product;
        d.descriptor = recording.descriptor;
        uint64_t previous = 0;
        for (const host::usb::RecordedReport& r : recording.reports) {
            const uint64_t gap = r.microseconds > previous ? r.microseconds - previous : 0;
            previous = r.microseconds;
            d.stroke.push_back({static_cast<int>(gap / 1000), r.bytes});
        }
        const size_t slash = o.file.find_last_of('/');
        d.name = o.file.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    if (!o.name.empty())
        d.name = o.name;
    if (d.descriptor.empty() || d.descriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        error = "the report descriptor is empty or too long for uhid";
        return false;
    }
    d.parsed.parse(d.descriptor.data(), d.descriptor.size());
    return true;
}

bool send(int fd, const uhid_event& ev)
{
    return write(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev);
}

bool sendInput(int fd, const Bytes& report)
{
    uhid_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_INPUT2;
    ev.u.input2.size =
        static_cast<uint16_t>(report.size() < UHID_DATA_MAX ? report.size() : UHID_DATA_MAX);
    memcpy(ev.u.input2.data, report.data(), ev.u.input2.size);
    return send(fd, ev);
}

// The kernel's report types as a USB request's wValue high byte: input 1, output 2, feature 3.
uint8_t usbReportType(uint8_t uhidType)
{
    switch (uhidType) {
    case UHID_INPUT_REPORT:
        return 1;
    case UHID_OUTPUT_REPORT:
        return 2;
    default:
        return 3;
    }
}

const char* typeName(uint8_t usbType)
{
    return usbType == 1 ? "input" : usbType == 2 ? "output" : "feature";
}

// A GET_REPORT from the kernel: asked of the emulator as the USB host asks it, the answer
// handed back report id first (the bus leaves out an id of 0; the kernel wants it there).
void getReport(int fd, Device& d, const uhid_event& in)
{
    const uint8_t id = in.u.get_report.rnum;
    const uint8_t type = usbReportType(in.u.get_report.rtype);
    const hid::ReportKind kind = type == 1   ? hid::ReportKind::Input
                                 : type == 2 ? hid::ReportKind::Output
                                             : hid::ReportKind::Feature;
    uint32_t size = d.parsed.reportBytes(kind, id);
    const size_t skip = id == 0 ? 1 : 0;
    if (size == 0)
        size = 64;
    Bytes data(size + skip, 0);
    data[0] = id;
    int got = static_cast<int>(size);
    if (d.emulator) {
        tp::sim::usb::Setup setup;
        setup.bmRequestType = 0xA1;
        setup.bRequest = 0x01;
        setup.wValue = static_cast<uint16_t>(type << 8 | id);
        setup.wIndex = static_cast<uint16_t>(d.interfaceNumber);
        setup.wLength = static_cast<uint16_t>(size);
        got = d.emulator->control(setup, &data[skip]);
    }
    uhid_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_GET_REPORT_REPLY;
    ev.u.get_report_reply.id = in.u.get_report.id;
    if (got < 0) {
        ev.u.get_report_reply.err = EIO;
        say(std::string("GET_REPORT ") + typeName(type) + " " + std::to_string(id) + " -> stall");
    } else {
        const size_t n = static_cast<size_t>(got) + skip;
        ev.u.get_report_reply.size = static_cast<uint16_t>(n);
        memcpy(ev.u.get_report_reply.data, data.data(), n);
        say(std::string("GET_REPORT ") + typeName(type) + " " + std::to_string(id) + " -> " +
            hex(&data[skip], static_cast<size_t>(got)));
    }
    send(fd, ev);
}

// A SET_REPORT from the kernel: its data start with the report id, which goes on the bus
// only when it is not 0.
void setReport(int fd, Device& d, const uhid_event& in)
{
    const uint8_t id = in.u.set_report.rnum;
    const uint8_t type = usbReportType(in.u.set_report.rtype);
    const uint8_t* data = in.u.set_report.data;
    size_t length = in.u.set_report.size;
    if (id == 0 && length > 0) {
        ++data;
        --length;
    }
    int done = static_cast<int>(length);
    if (d.emulator) {
        tp::sim::usb::Setup setup;
        setup.bmRequestType = 0x21;
        setup.bRequest = 0x09;
        setup.wValue = static_cast<uint16_t>(type << 8 | id);
        setup.wIndex = static_cast<uint16_t>(d.interfaceNumber);
        setup.wLength = static_cast<uint16_t>(length);
        Bytes copy(data, data + length);
        done = d.emulator->control(setup, copy.data());
    }
    say(std::string("SET_REPORT ") + typeName(type) + " " + std::to_string(id) + ": " +
        hex(data, length) + (done < 0 ? " -> stall" : " -> ack"));
    uhid_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_SET_REPORT_REPLY;
    ev.u.set_report_reply.id = in.u.set_report.id;
    ev.u.set_report_reply.err = done < 0 ? EIO : 0;
    send(fd, ev);
}

// The node the kernel made for our device: the hidraw whose HID device carries our uniq.
std::string findNode(const std::string& uniq)
{
    DIR* dir = opendir("/sys/class/hidraw");
    if (!dir)
        return "";
    std::string found;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream uevent(std::string("/sys/class/hidraw/") + e->d_name + "/device/uevent");
        std::string line;
        while (std::getline(uevent, line))
            if (line == "HID_UNIQ=" + uniq)
                found = std::string("/dev/") + e->d_name;
        if (!found.empty() && access(found.c_str(), F_OK) == 0)
            break;
        found.clear();
    }
    closedir(dir);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) {
        fputs(kUsage, stderr);
        return 2;
    }
    Device d;
    std::string error;
    if (!loadDevice(o, d, error)) {
        fprintf(stderr, "hidplay: %s\n", error.c_str());
        return 1;
    }
    const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "hidplay: cannot open /dev/uhid: %s\n", strerror(errno));
        return 1;
    }
    const std::string uniq = "hidplay-" + std::to_string(getpid());
    uhid_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_CREATE2;
    snprintf(reinterpret_cast<char*>(ev.u.create2.name), sizeof ev.u.create2.name, "%s",
             d.name.c_str());
    snprintf(reinterpret_cast<char*>(ev.u.create2.phys), sizeof ev.u.create2.phys, "hidplay");
    snprintf(reinterpret_cast<char*>(ev.u.create2.uniq), sizeof ev.u.create2.uniq, "%s",
             uniq.c_str());
    ev.u.create2.rd_size = static_cast<uint16_t>(d.descriptor.size());
    ev.u.create2.bus = static_cast<uint16_t>(o.bus);
    ev.u.create2.vendor = d.vendor;
    ev.u.create2.product = d.product;
    memcpy(ev.u.create2.rd_data, d.descriptor.data(), d.descriptor.size());
    if (!send(fd, ev)) {
        fprintf(stderr, "hidplay: the kernel refused the device: %s\n", strerror(errno));
        return 1;
    }

    char ids[16];
    snprintf(ids, sizeof ids, "%04x:%04x", d.vendor, d.product);
    std::string node;
    const Clock::time_point created = Clock::now();
    std::deque<std::pair<Clock::time_point, Bytes>> pending;  // reports still to send
    size_t played = 0;
    bool playing = false, input = true;
    std::string command;
    for (;;) {
        if (node.empty()) {
            node = findNode(uniq);
            if (!node.empty())
                say(d.name + " (" + ids + ") is " + node);
            else if (Clock::now() - created > std::chrono::seconds(10)) {
                fprintf(stderr,
                        "hidplay: the kernel made no hidraw node for the device (is "
                        "hid-generic loaded?)\n");
                break;
            }
        }
        int timeout = node.empty() ? 10 : -1;
        if (!pending.empty()) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  pending.front().first - Clock::now())
                                  .count();
            timeout = wait < 0 ? 0 : static_cast<int>(wait);
        } else if (playing) {
            say("played " + std::to_string(played) + " reports");
            playing = false;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {input ? 0 : -1, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR)
            break;
        while (!pending.empty() && pending.front().first <= Clock::now()) {
            if (!sendInput(fd, pending.front().second))
                fprintf(stderr, "hidplay: the kernel refused a report: %s\n", strerror(errno));
            pending.pop_front();
            ++played;
        }
        if (fds[0].revents & POLLIN) {
            uhid_event in;
            if (read(fd, &in, sizeof in) <= 0)
                break;
            switch (in.type) {
            case UHID_OPEN:
                say("open");
                break;
            case UHID_CLOSE:
                say("close");
                break;
            case UHID_GET_REPORT:
                getReport(fd, d, in);
                break;
            case UHID_SET_REPORT:
                setReport(fd, d, in);
                break;
            case UHID_OUTPUT:
                say("output report: " + hex(in.u.output.data, in.u.output.size));
                break;
            default:
                break;
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n <= 0) {
                input = false;
                if (pending.empty())
                    break;
                continue;
            }
            command.append(buffer, static_cast<size_t>(n));
            size_t end;
            bool destroy = false;
            while ((end = command.find('\n')) != std::string::npos) {
                const std::string line = command.substr(0, end);
                command.erase(0, end + 1);
                Bytes report;
                if (line == "play") {
                    Clock::time_point at = Clock::now();
                    for (const tp::sim::TimedReport& r : d.stroke) {
                        at += std::chrono::milliseconds(r.delayMs);
                        pending.emplace_back(at, r.bytes);
                    }
                    playing = true;
                } else if (line.compare(0, 6, "input ") == 0 && parseHex(line.substr(6), report)) {
                    pending.emplace_back(Clock::now(), report);
                    playing = true;
                } else if (line == "destroy") {
                    destroy = true;
                } else if (!line.empty()) {
                    fprintf(stderr, "hidplay: unknown command '%s'\n", line.c_str());
                }
            }
            if (destroy)
                break;
        }
        if (!input && pending.empty())
            break;
    }
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_DESTROY;
    send(fd, ev);
    close(fd);
    say("destroyed");
    return 0;
}
