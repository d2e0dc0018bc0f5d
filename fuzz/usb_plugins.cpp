// Every USB plug-in, through the real plug-in file: its device is plugged in as the host does
// it (attach: port record, driver table, the plug-in's handler created and bound) on a
// simulated device node whose controller answers control transfers from the input; then the
// input plays reports, the PC's control requests on the pass-through port (the host's order:
// local_handler, the host's standard answers, passthru_handler, the device), time passing for
// the handler's timers, and the switches the host flips (forwarding, thin pass-through, a
// port's driver ready).
//
// Input:
//   byte 0    the plug-in: index into the USB plug-ins in name order (modulo their count)
//   byte 1    bit 0: the device's descriptors come from the input (else they are those of the
//             plug-in's emulated controller)
//   [descriptors, with bit 0 (fuzz/support/UsbInput.h)]
//   byte      N, then N controller replies for the binding (ScriptedDevice::take)
//   then operations, [op] and its operands, op % 4:
//     0  reports: [count], each [length: 2 bytes][bytes]; read with readData until it ends
//     1  a PC request on port 0-3: [port][40 bytes of block][n][n data bytes][controller reply]
//     2  time passes: [2 bytes: milliseconds]
//     3  switches: [bits] 0 forwarding on, 1 thin pass-through, 2-5 ports 0-3 driver ready
//
// Seeds: with TP_FUZZ_WRITE_SEEDS=<folder> the harness writes one input per plug-in that has an
// emulated controller and exits (fuzz/make_seeds.py): the controller's answers to the binding
// and to its PC's protocol, as it gave them, the PC's protocol and the controller's stroke.
//
// The reader runs on this thread, in bursts: the reports are sent, the device unplugged so
// that readData ends once it has read them, and plugged in again. Timers fire on this thread
// (manual time). Besides the sanitizers: readData ends (0) once the device is gone, and every
// PC request is answered exactly once, with no more data than it asked for.

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include <memory>
#include <vector>

#include "contract/InputManager.h"
#include "contract/LECB.h"
#include "contract/PHALKeeper.h"
#include "contract/ZorlanTouchHandler.h"
#include "fuzz/support/Harness.h"
#include "fuzz/support/UsbInput.h"
#include "host/TimerService.h"
#include "host/usb/DriverTableLibrary.h"
#include "host/usb/PassThroughPort.h"
#include "host/usb/UsbHost.h"
#include "sim/controllers/UsbEmulator.h"
#include "sim/usb/SimulatedUsb.h"

namespace {

using fuzzsupport::fail;
using fuzzsupport::Input;
using fuzzsupport::ScriptedDevice;

struct Plugin {
    std::shared_ptr<host::Plugin> file;
    host::usb::DeviceDescriptors descriptors;  // of its emulated controller, if it has one
};

std::vector<Plugin> g_plugins;
DriverTableLibrary* g_table = nullptr;

constexpr int kMaxReads = 4096;  // readData calls in one burst before it counts as stuck

void readBurst(ZorlanTouchHandler& handler, tp::sim::usb::SimulatedDevice& node, Input& in)
{
    for (int n = in.byte(); n > 0 && !in.empty(); --n)
        node.sendReport(in.bytes(in.word() % (ZorlanTouchHandler::USB_PACKET_SIZE + 2)));
    node.unplug();
    // The handler reads until the device is gone; a 0 before that (an empty report ends a
    // reader loop) is read past, as the test kit's reader does.
    int calls = 0;
    while (handler.readData() != 0 || !node.waitDrained(0))
        if (++calls > kMaxReads)
            fail("readData does not end once the device is gone");
    node.plugIn();
}

void pcRequest(host::usb::PassThroughPort* ports, tp::sim::usb::SimulatedPcPort* pcs,
               ScriptedDevice& controller, Input& in)
{
    const int p = in.byte() % ZorlanTouchHandler::PORT_COUNT;
    LECB request;
    memset(&request, 0, sizeof request);
    const std::vector<uint8_t> head = in.bytes(offsetof(LECB, data));
    if (!head.empty())
        memcpy(&request, head.data(), head.size());
    const std::vector<uint8_t> stage = in.bytes(in.byte());
    if (!stage.empty())
        memcpy(request.data, stage.data(), stage.size());
    controller.clear();
    controller.queue(ScriptedDevice::take(in));
    const uint16_t asked = request.wLength;

    ports[p].serve(request);
    LECB answer;
    if (!pcs[p].waitAnswer(answer, 0))
        fail("a request left unanswered");
    if (answer.replyLength > asked || answer.replyLength > LECB_DATA_SIZE)
        fail("an answer with more data than the request asked for");
    if (pcs[p].waitAnswer(answer, 0))
        fail("a request answered twice");
    // Data the handler wrote to the PC on the port's second descriptor: taken, not checked.
    char data[4096];
    while (recv(pcs[p].pcDataFd(), data, sizeof data, MSG_DONTWAIT) > 0) {
    }
}

// The emulated controller, with a record of what it answered, in the input's form.
class Recorder : public tp::sim::usb::DeviceModel {
public:
    explicit Recorder(tp::sim::usb::DeviceModel& inner) : m_inner(inner) {}
    int control(const tp::sim::usb::Setup& setup, uint8_t* data) override
    {
        const int r = m_inner.control(setup, data);
        if (r == -EPIPE) {
            m_answers.insert(m_answers.end(), {2, 0});
        } else if (r < 0) {
            m_answers.insert(m_answers.end(), {3, 0});
        } else {
            const size_t n = r > 255 ? 255 : static_cast<size_t>(r);
            m_answers.insert(m_answers.end(), {0, static_cast<uint8_t>(n)});
            if (setup.bmRequestType & 0x80)
                m_answers.insert(m_answers.end(), data, data + n);
            else
                m_answers.insert(m_answers.end(), n, 0);
        }
        ++m_count;
        return r;
    }
    // The answers since the last take, and how many.
    std::vector<uint8_t> take(int& count)
    {
        count = m_count;
        m_count = 0;
        std::vector<uint8_t> a;
        a.swap(m_answers);
        return a;
    }

private:
    tp::sim::usb::DeviceModel& m_inner;
    std::vector<uint8_t> m_answers;
    int m_count = 0;
};

void writeSeeds(const char* folder)
{
    for (size_t i = 0; i < g_plugins.size(); ++i) {
        const std::string name = g_plugins[i].file->name();
        auto emulator = tp::sim::EmulatorRegistry::createUsb(name);
        if (!emulator)
            continue;
        Recorder recorder(*emulator);
        tp::sim::usb::SimulatedDevice node(&recorder, 1);
        host::usb::AttachOptions options;
        options.plugin = name;
        options.pluginDir = TP_PLUGIN_DIR;
        options.driverTable = g_table->path();
        std::string error;
        auto device = host::usb::attach(g_plugins[i].descriptors, node.node(), options, &error);
        if (!device)
            fail(("the host could not attach the device: " + error).c_str());
        int count = 0;
        std::vector<uint8_t> answers = recorder.take(count);
        std::vector<uint8_t> in = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(count)};
        in.insert(in.end(), answers.begin(), answers.end());
        in.insert(in.end(), {3, 0x3D});  // forwarding on, every port's driver ready

        tp::sim::usb::SimulatedPcPort pc;
        host::usb::PassThroughPort port(0, pc.hostAnswerFd(), pc.hostDataFd());
        port.present(device.get());
        for (const tp::sim::usb::PcRequest& r : emulator->pcProtocol()) {
            LECB block;
            memset(&block, 0, sizeof block);
            block.bmRequestType = r.setup.bmRequestType;
            block.bRequest = r.setup.bRequest;
            block.wValue = r.setup.wValue;
            block.wIndex = r.setup.wIndex;
            block.wLength = r.setup.wLength;
            const size_t n = r.data.size() > 255 ? 255 : r.data.size();
            if (n > 0)
                memcpy(block.data, r.data.data(), n);
            in.insert(in.end(), {1, 0});
            const uint8_t* head = reinterpret_cast<const uint8_t*>(&block);
            in.insert(in.end(), head, head + offsetof(LECB, data));
            in.push_back(static_cast<uint8_t>(n));
            in.insert(in.end(), r.data.begin(), r.data.begin() + n);
            port.serve(block);
            LECB answer;
            while (pc.waitAnswer(answer, 0)) {
            }
            answers = recorder.take(count);
            if (answers.empty())
                answers = {2, 0};
            in.insert(in.end(), answers.begin(), answers.end());
        }
        const std::vector<tp::sim::TimedReport> stroke = emulator->stroke();
        in.push_back(0);
        in.push_back(static_cast<uint8_t>(stroke.size() > 255 ? 255 : stroke.size()));
        for (size_t k = 0; k < stroke.size() && k < 255; ++k) {
            const std::vector<uint8_t>& b = stroke[k].bytes;
            in.push_back(static_cast<uint8_t>(b.size()));
            in.push_back(static_cast<uint8_t>(b.size() >> 8));
            in.insert(in.end(), b.begin(), b.end());
        }
        in.insert(in.end(), {2, 0xE8, 0x03});  // a second: the release timers run out
        device.reset();
        const std::string path = std::string(folder) + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        if (!f || fwrite(in.data(), 1, in.size(), f) != in.size() || fclose(f) != 0)
            fail(("cannot write " + path).c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::setUpHost();
    g_table = new DriverTableLibrary(TP_BINARY_DIR "/lib/libsupported-touch-drivers.so");
    if (!g_table->ok())
        fail(g_table->error().c_str());
    for (const std::shared_ptr<host::Plugin>& p : fuzzsupport::loadPlugins(TP_FUZZ_USB_PLUGINS)) {
        Plugin plugin;
        plugin.file = p;
        if (auto emulator = tp::sim::EmulatorRegistry::createUsb(p->name()))
            plugin.descriptors = emulator->descriptors();
        g_plugins.push_back(plugin);
    }
    if (g_plugins.empty())
        fail("no USB plug-ins");
    if (const char* folder = getenv("TP_FUZZ_WRITE_SEEDS")) {
        writeSeeds(folder);
        exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Input in(data, size);
    const Plugin& plugin = g_plugins[in.byte() % g_plugins.size()];
    const uint8_t flags = in.byte();
    const host::usb::DeviceDescriptors descriptors =
        (flags & 1) ? fuzzsupport::takeDescriptors(in) : plugin.descriptors;

    ScriptedDevice controller;
    for (int n = in.byte(); n > 0 && !in.empty(); --n)
        controller.queue(ScriptedDevice::take(in));
    tp::sim::usb::SimulatedDevice node(&controller, 1);
    host::usb::AttachOptions options;
    options.plugin = plugin.file->name();
    options.pluginDir = TP_PLUGIN_DIR;
    options.driverTable = g_table->path();
    std::string error;
    std::unique_ptr<host::usb::UsbDevice> device =
        host::usb::attach(descriptors, node.node(), options, &error);
    if (!device)
        fail(("the host could not attach the device: " + error).c_str());
    ZorlanTouchHandler& handler = *device->handler();

    tp::sim::usb::SimulatedPcPort pcs[ZorlanTouchHandler::PORT_COUNT];
    std::vector<host::usb::PassThroughPort> ports;
    for (int p = 0; p < ZorlanTouchHandler::PORT_COUNT; ++p) {
        ports.emplace_back(p, pcs[p].hostAnswerFd(), pcs[p].hostDataFd());
        ports.back().present(device.get());
    }
    ZorlanInputManager* manager = PHALKeeper::Instance()->getInputManager();
    manager->setForwardReports(false);

    while (!in.empty()) {
        switch (in.byte() % 4) {
        case 0:
            readBurst(handler, node, in);
            break;
        case 1:
            pcRequest(ports.data(), pcs, controller, in);
            break;
        case 2:
            host::TimerService::instance().advance(in.word());
            break;
        default: {
            const uint8_t bits = in.byte();
            manager->setForwardReports(bits & 1);
            handler.setThinPassthru(bits & 2);
            for (int p = 0; p < ZorlanTouchHandler::PORT_COUNT; ++p)
                handler.setDeviceReady(p, bits & (4 << p));
            break;
        }
        }
    }
    node.unplug();
    device.reset();
    manager->setForwardReports(false);
    return 0;
}
