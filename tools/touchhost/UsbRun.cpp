/*
 * Runs a USB touch plug-in against one of three sources: a hidraw device of this PC, a recorded
 * HID session replayed from a file, or an emulated controller. Each path builds DeviceDescriptors,
 * prepares TouchOutput, installs sinks, attaches the plug-in, starts TouchOutput on the touch
 * interface's report descriptor, and then lets the reader run. Simulated runs feed in the reports
 * with their delays, optionally with an emulated PC that enumerates the device and sends requests
 * through a pass-through port, then unplug the device and wait for the reader to end. A failed
 * step gives 1, an unparseable recording or PC script gives 2, and TouchOutput::finish has the
 * last word.
 */
#include "tools/touchhost/UsbRun.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "contract/PHALKeeper.h"
#include "contract/ZorlanTouchHandler.h"
#include "contract/ZorlanUSBEvent.h"
#include "host/usb/HidRecording.h"
#include "host/usb/Hidraw.h"
#include "host/usb/PassThroughPort.h"
#include "host/usb/UsbHost.h"
#include "sim/controllers/UsbEmulator.h"
#include "tools/touchhost/Output.h"
#include "tools/touchhost/TouchOutput.h"

namespace touchhost {

namespace {

using tp::sim::TimedReport;
using tp::sim::usb::EmulatedPc;
using tp::sim::usb::PcRequest;

// Prints one 'touchhost: ' line on standard error and returns status, so callers can return the
// result directly.
int failWith(int status, const std::string& message)
{
    std::fprintf(stderr, "touchhost: %s\n", message.c_str());
    return status;
}

// Reports the plug-ins post for the PC reach the emulated PC's interrupt endpoint.
class ReportForwarder : public host::EventSink {
public:
    explicit ReportForwarder(EmulatedPc* pc) : m_pc(pc) {}
    // The event is owned here and freed on return. Only ZorlanUSBEvent reports routed to the PC go
    // on, and without a PC every report is dropped.
    void posted(InputHandler*, std::unique_ptr<Event> event) override
    {
        const ZorlanUSBEvent* report = dynamic_cast<const ZorlanUSBEvent*>(event.get());
        if (m_pc && report && report->route() == ZorlanUSBEvent::ROUTE_TO_PC)
            m_pc->report(report->data(), report->length());
    }

private:
    EmulatedPc* m_pc;
};

// Installs the sinks for the session and takes them away again, whatever way it ends.
struct Sinks {
    Sinks(host::TouchSink* touches, host::EventSink* events)
    {
        host::setTouchSink(touches);
        host::setEventSink(events);
    }
    // Both sinks are cleared on every return path, so nothing posts into a forwarder or printer
    // that has gone out of scope.
    ~Sinks()
    {
        host::setEventSink(nullptr);
        host::setTouchSink(nullptr);
    }
};

// "line N: why" from a parser becomes "FILE:N: why"; anything else "FILE: why".
std::string located(const std::string& file, const std::string& error)
{
    const std::string line = "line ";
    return error.compare(0, line.size(), line) == 0 ? file + ":" + error.substr(line.size())
                                                    : file + ": " + error;
}

// Names the driver the table chose and says when the plug-in refused the device.
void announce(const Options& o, const host::usb::UsbDevice& attached,
              const host::usb::DeviceDescriptors& descriptors)
{
    // The driver table's choice is printed only when no plug-in was named.
    if (o.plugin.empty())
        std::fprintf(stderr,
                     "touchhost: the touch-driver table names %s for %04x:%04x: plug-in %s\n",
                     attached.driverName().c_str(), descriptors.vendor(), descriptors.product(),
                     attached.pluginName().c_str());
    // An unbound device is reported, but the run carries on.
    if (!attached.bound())
        std::fprintf(stderr, "touchhost: %s did not bind the device (InitTouchHandler)\n",
                     attached.pluginName().c_str());
}

// The touch interface's report descriptor, for the screen's ranges.
bool startOutput(TouchOutput& out, host::usb::UsbDevice& attached, std::string& error)
{
    // The descriptor comes from the touch interface of the attached port; its pointer and length
    // go to start as they are.
    const PHUB_DEVICEPORT& port = *attached.record().port();
    uint32_t length = 0;
    const unsigned char* descriptor = port.reportDescriptor(port.touch_if, &length);
    if (!out.start(attached.pluginName(), descriptor, length, error))
        return false;
    // The sink is taken only after start, because start may replace the printer that sink()
    // returns.
    host::setTouchSink(&out.sink());
    out.bind(attached.handler());
    return true;
}

// A HID device of this PC's kernel, read until it goes away.
int runHidraw(const Options& o, const std::string& pluginDir)
{
    std::string error;
    host::usb::HidrawInfo info;
    // A failed query fails the run with its message.
    if (!host::usb::queryHidraw(o.hidraw, info, &error))
        return failWith(1, error);
    const host::usb::DeviceDescriptors descriptors = host::usb::describeHidraw(info);
    std::fprintf(stderr, "touchhost: %s: %s\n", o.hidraw.c_str(),
                 host::usb::describeHidrawText(info).c_str());
    TouchOutput out(o);
    // prepare runs before attach so the calibration is in place before the plug-in binds.
    if (!out.prepare(error))
        return failWith(1, error);
    // Neither sink is installed yet. startOutput sets the touch sink once the ranges are known,
    // and leaving scope clears both.
    Sinks sinks(nullptr, nullptr);

    host::usb::AttachOptions attach;
    attach.pluginDir = pluginDir;
    attach.plugin = o.plugin;
    // Unlike the simulated run, control requests are given a transport built for this hidraw node.
    attach.controlTransport = host::usb::hidrawTransportFor(info);
    std::unique_ptr<host::usb::UsbDevice> attached =
        host::usb::attach(descriptors, o.hidraw, attach, &error);
    if (!attached)
        return failWith(1, error);
    announce(o, *attached, descriptors);
    // Output is started before startReading, so the first report already finds the ranges and the
    // sink.
    if (!startOutput(out, *attached, error))
        return failWith(1, error);
    attached->startReading();
    std::fprintf(stderr, "touchhost: reading %s with %s\n", o.hidraw.c_str(),
                 attached->pluginName().c_str());
    // Reads block until a report comes; the reader ends when the device goes away (a read
    // fails with EIO or ENODEV), and so does touchhost.
    attached->waitReading(-1);
    std::fprintf(stderr, "touchhost: %s is gone\n", o.hidraw.c_str());
    // finish can still turn a clean end into 1 when a calibration is short of touches.
    return out.finish(0);
}

// False only when the file cannot be opened.
bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

}  // namespace

int runUsb(const Options& o, const std::string& pluginDir)
{
    // --hidraw takes precedence over --replay and the emulator.
    if (!o.hidraw.empty())
        return runHidraw(o, pluginDir);
    host::usb::DeviceDescriptors descriptors;
    std::vector<TimedReport> stroke;
    std::vector<PcRequest> pcRequests;
    std::unique_ptr<tp::sim::UsbControllerEmulator> emulator;
    // 100 ms is the settle time for replays; an emulator supplies its own.
    int settleMs = 100;
    std::string error;

    if (!o.replay.empty()) {
        std::string text;
        if (!readFile(o.replay, text))
            return failWith(1, "cannot read " + o.replay);
        host::usb::HidRecording recording;
        if (!host::usb::parseHidRecording(text, recording, &error))
            return failWith(2, located(o.replay, error));
        descriptors =
            host::usb::hidDevice(recording.vendor, recording.product, recording.descriptor);
        uint64_t previous = 0;
        for (const host::usb::RecordedReport& r : recording.reports) {
            // Recorded timestamps become the delay before each report, in whole milliseconds,
            // truncated, and a timestamp not after the previous one gives no delay. Example:
            // reports at 0, 12500 and 20000 microseconds give delays of 0, 12 and 7 ms.
            const uint64_t gap = r.microseconds > previous ? r.microseconds - previous : 0;
            previous = r.microseconds;
            stroke.push_back({static_cast<int>(gap / 1000), r.bytes});
        }
    } else {
        emulator = tp::sim::EmulatorRegistry::createUsb(o.plugin);
        if (!emulator)
            return failWith(1,
                            "no emulated controller for " + o.plugin + " (see --list-emulators)");
        descriptors = emulator->descriptors();
        stroke = emulator->stroke();
        pcRequests = emulator->pcProtocol();
        settleMs = emulator->settleMs();
    }
    // The PC script is parsed into the same request list the emulator filled.
    if (!o.pcScript.empty()) {
        std::string text;
        if (!readFile(o.pcScript, text))
            return failWith(1, "cannot read " + o.pcScript);
        if (!tp::sim::usb::parsePcScript(text, pcRequests, &error))
            return failWith(2, located(o.pcScript, error));
    }
    if (o.forward)
        PHALKeeper::Instance()->getInputManager()->setForwardReports(true);

    // In a replay, emulator is null, and the simulated device is given none.
    tp::sim::usb::SimulatedDevice device(emulator.get());
    std::unique_ptr<tp::sim::usb::SimulatedPcPort> port;
    std::unique_ptr<EmulatedPc> pc;
    // The simulated PC port and the EmulatedPc exist only with --pc. They are declared before out,
    // forwarder and sinks, so they are destroyed after them.
    if (o.pc) {
        port.reset(new tp::sim::usb::SimulatedPcPort);
        pc.reset(new EmulatedPc(*port, [](const std::string& l) { Output::instance().line(l); }));
    }
    TouchOutput out(o);
    if (!out.prepare(error))
        return failWith(1, error);
    // Without a PC the forwarder gets null and drops every report.
    ReportForwarder forwarder(pc.get());
    Sinks sinks(nullptr, &forwarder);

    host::usb::AttachOptions attach;
    attach.pluginDir = pluginDir;
    attach.plugin = o.plugin;
    std::unique_ptr<host::usb::UsbDevice> attached =
        host::usb::attach(descriptors, device.node(), attach, &error);
    if (!attached)
        return failWith(1, error);
    announce(o, *attached, descriptors);
    if (!startOutput(out, *attached, error))
        return failWith(1, error);
    attached->startReading();

    std::unique_ptr<host::usb::PassThroughPort> hostPort;
    std::thread portThread;
    if (pc) {
        // The pass-through port serves the host side of the simulated PC port. For each answer it
        // calls pc->served with the name of whoever answered.
        hostPort.reset(new host::usb::PassThroughPort(0, port->hostAnswerFd(), port->hostDataFd()));
        hostPort->present(attached.get());
        // The thread captures hostPort and pc by reference; it is joined after port->disconnect()
        // below, before either goes out of scope.
        portThread = std::thread([&] {
            hostPort->run([&](const LECB&, host::usb::Answerer who) {
                pc->served(host::usb::answererName(who));
            });
        });
        // Enumeration comes before the requests from the emulator or the PC script.
        pc->enumerate();
        for (const PcRequest& r : pcRequests)
            pc->request(r);
    }

    for (const TimedReport& r : stroke) {
        // --fast drops the delays but keeps the order of the reports.
        if (!o.fast && r.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
        device.sendReport(r.bytes);
    }
    // Every report read, the plug-in's release timers run out, then the device goes away.
    device.waitDrained(10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    device.unplug();
    int status = 0;
    // waitReading returns false when the reader has not ended within 10 seconds of the unplug.
    const bool stuck = !attached->waitReading(10000);
    if (stuck)
        status = failWith(1, attached->pluginName() + " kept reading after the device was gone");
    // The port thread is joined only after the port it serves is disconnected, and before finish
    // settles the status.
    if (port) {
        port->disconnect();
        portThread.join();
    }
    status = out.finish(status);  // while the handler is there
    if (!stuck)
        attached.reset();
    else
        attached.release();  // its reader is stuck in the plug-in: leave it to the exit
    return status;
}

}  // namespace touchhost
