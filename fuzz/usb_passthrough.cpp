// The host's pass-through port (host::usb::PassThroughPort::serve) with arbitrary control
// requests (LECB blocks) from the PC, for a device with arbitrary descriptors plugged in as
// the host does it (attach) whose controller answers what reaches it from the input. The
// handler is a stand-in (fuzz/support/PassThroughProbe.cpp) that answers, refuses or leaves
// each request as the request's driver word says, so that the host's whole order is taken;
// the USB plug-ins' own answers are fuzzed with the plug-ins (usb_plugins).
//
// Input: byte 0 bit 0: no device on the port; the descriptors (fuzz/support/UsbInput.h);
// then requests, each:
//   40 bytes     the block up to its data (setup packet, driver word, ...)
//   [n][n bytes] the data stage (the rest of the block is zeros)
//   a reply the controller gives if the request reaches it (ScriptedDevice::take)
//
// Besides the sanitizers: every request is answered exactly once, with no more data than it
// asked for.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "contract/LECB.h"
#include "fuzz/support/Harness.h"
#include "fuzz/support/UsbInput.h"
#include "host/usb/DriverTableLibrary.h"
#include "host/usb/PassThroughPort.h"
#include "host/usb/UsbHost.h"
#include "sim/usb/SimulatedUsb.h"
#include "util/Logger.h"

namespace {

using fuzzsupport::fail;

// Kept for the whole run: the table and the probe stay loaded between inputs.
DriverTableLibrary* g_table = nullptr;
std::shared_ptr<host::Plugin> g_probe;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Logger::Instance()->setMask(oidAll);
    g_table = new DriverTableLibrary(TP_BINARY_DIR "/lib/libsupported-touch-drivers.so");
    if (!g_table->ok())
        fail(g_table->error().c_str());
    std::string error;
    g_probe = host::Plugin::load(TP_FUZZ_PROBE, "", &error);
    if (!g_probe)
        fail(error.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Input in(data, size);
    const bool noDevice = in.byte() & 1;
    const host::usb::DeviceDescriptors d = fuzzsupport::takeDescriptors(in);

    fuzzsupport::ScriptedDevice controller;
    tp::sim::usb::SimulatedDevice node(&controller, 1);
    host::usb::AttachOptions options;
    options.plugin = TP_FUZZ_PROBE;
    options.driverTable = g_table->path();
    std::string error;
    std::unique_ptr<host::usb::UsbDevice> device =
        host::usb::attach(d, node.node(), options, &error);
    if (!device)
        fail(("the host could not attach the device: " + error).c_str());

    tp::sim::usb::SimulatedPcPort pc;
    host::usb::PassThroughPort port(0, pc.hostAnswerFd(), pc.hostDataFd());
    port.present(noDevice ? nullptr : device.get());
    while (!in.empty()) {
        LECB request;
        memset(&request, 0, sizeof request);
        const std::vector<uint8_t> head = in.bytes(offsetof(LECB, data));
        if (!head.empty())
            memcpy(&request, head.data(), head.size());
        const std::vector<uint8_t> stage = in.bytes(in.byte());
        if (!stage.empty())
            memcpy(request.data, stage.data(), stage.size());
        controller.clear();
        controller.queue(fuzzsupport::ScriptedDevice::take(in));
        const uint16_t asked = request.wLength;

        port.serve(request);
        LECB answer;
        if (!pc.waitAnswer(answer, 0))
            fail("a request left unanswered");
        if (answer.replyLength > asked || answer.replyLength > LECB_DATA_SIZE)
            fail("an answer with more data than the request asked for");
        if (answer.requestStatus != LECB_STATUS_ACK && answer.requestStatus != LECB_STATUS_STALL)
            fail("an answer neither acknowledged nor stalled");
        if (pc.waitAnswer(answer, 0))
            fail("a request answered twice");
    }
    device.reset();
    return 0;
}
