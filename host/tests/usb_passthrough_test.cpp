// The pass-through port serves each request of the PC in a fixed order: the handler's
// local_handler, then the host from the device's descriptors, then the handler's
// passthru_handler, then the device itself. Every answer leaves through the port driver.

#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "host/usb/PassThroughPort.h"
#include "host/usb/UsbHost.h"
#include "sim/usb/SimulatedUsb.h"

namespace {

using host::usb::Answerer;
using host::usb::Bytes;
using host::usb::DeviceDescriptors;
using tp::sim::usb::Setup;

// What the fixture plug-in is told to do, by wIndex.
enum : uint16_t { kLocal = 0x4C48, kPassThru = 0x5048, kRefuse = 0x5246 };

// The report descriptor handed to hidDevice: it becomes reports[0] and its length goes into the
// HID descriptor, so the "report descriptor" case expects these bytes back whole.
const Bytes kReport = {0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x75,
                       0x08, 0x95, 0x08, 0x81, 0x02, 0xC0};

// The controller: a vendor IN request gets a counting pattern of the length asked, a vendor
// OUT request and SET_IDLE are taken, everything else stalls.
class Controller : public tp::sim::usb::DeviceModel {
public:
    // The simulated device calls this for each control request that reaches it. It returns a byte
    // count, or -EPIPE for a stall. The lock is there because out() is read from the test thread
    // while run() serves on another thread.
    int control(const Setup& s, uint8_t* data) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (s.bmRequestType == 0xC0 && s.bRequest == 0x10) {
            // Byte i is i truncated to 8 bits, so wLength 5 gives 0,1,2,3,4. For 1024 bytes the
            // pattern wraps every 256 bytes, just as counting() does.
            for (int i = 0; i < s.wLength; ++i)
                data[i] = static_cast<uint8_t>(i);
            // For the long IN case this runs with wLength 0x0400, the length the port cut the
            // request to, not the 0x0800 the PC asked for.
            return s.wLength;
        }
        if (s.bmRequestType == 0x40 && s.bRequest == 0x11) {
            // Only the last OUT data is kept. The refused and the too-long OUT requests never get
            // here, so it stays {7, 8, 9}.
            m_out.assign(data, data + s.wLength);
            return s.wLength;
        }
        // SET_IDLE has no data stage: zero bytes, acknowledged.
        if (s.bmRequestType == 0x21 && s.bRequest == 0x0A)
            return 0;
        // Every other request stalls, such as vendor request 0x55 or the standard request with
        // bmRequestType 0x82.
        return -EPIPE;
    }
    Bytes out()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_out;
    }

private:
    std::mutex m_lock;
    Bytes m_out;
};

// The expected reply for the controller's counting pattern, with the same 8-bit wrap.
Bytes counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i);
    return b;
}

// The bytes of `s` without its terminator, matching the handler replies "local_handler" and
// "passthru".
Bytes text(const char* s) { return Bytes(s, s + strlen(s)); }

// The setup fields the PC sends. `out` is the OUT data copied into the block; it is empty by
// default.
struct Request {
    uint8_t type, request;
    uint16_t value, index, length;
    Bytes out = {};
};

// The outcome a request must have: who answered, ack or stall, the reply bytes, and whether the
// simulated device saw a control transfer.
struct Case {
    const char* name;
    Request r;
    Answerer who;
    bool ack;
    Bytes reply;
    bool deviceSawIt;
};

class PassThroughPortTest : public ::testing::Test {
protected:
    // Builds a one-interface HID device and attaches it with the fixture plug-in. The ASSERT ends
    // the test here, printing the attach error, when no device comes back.
    void SetUp() override
    {
        descriptors = host::usb::hidDevice(0x1234, 0x5678, kReport);
        // String 1 gives the "string 1" case something to return. Index 7 has no string, so that
        // request stalls.
        descriptors.strings[1] = host::usb::stringDescriptor("Panel");
        host::usb::AttachOptions o;
        o.pluginDir = TP_PLUGIN_DIR;
        o.driverTable = TP_BINARY_DIR "/lib/libsupported-touch-drivers.so";
        o.plugin = HOST_FIXTURE_DIR "/FixturePassThrough.so";
        std::string error;
        device = host::usb::attach(descriptors, node.node(), o, &error);
        ASSERT_NE(device, nullptr) << error;
        // The port only borrows the device; the fixture's unique_ptr owns it.
        port.present(device.get());
    }

    // Serves the request; checks the block and that the same answer, once, reached the PC.
    void serve(const Case& c)
    {
        // Zeroed, so the fields and data bytes this case does not set start at 0.
        LECB block;
        memset(&block, 0, sizeof block);
        block.bmRequestType = c.r.type;
        block.bRequest = c.r.request;
        block.wValue = c.r.value;
        block.wIndex = c.r.index;
        block.wLength = c.r.length;
        // At most three OUT bytes are copied here. The long-OUT cases only claim wLength 0x0401
        // and carry no data.
        std::copy(c.r.out.begin(), c.r.out.end(), block.data);
        // Counts the transfers recorded so far, so the check below can tell whether this request
        // reached the device.
        const size_t controls = node.controlRecord().size();

        const Answerer who = port.serve(block);
        EXPECT_EQ(who, c.who) << host::usb::answererName(who);
        EXPECT_EQ(block.requestStatus, c.ack ? LECB_STATUS_ACK : LECB_STATUS_STALL);
        // This stops before the Bytes below could read past the block's data array.
        ASSERT_LE(block.replyLength, LECB_DATA_SIZE);
        EXPECT_EQ(Bytes(block.data, block.data + block.replyLength), c.reply);
        EXPECT_EQ(node.controlRecord().size() > controls, c.deviceSawIt);

        LECB answer;
        // The copy sent to the PC must match the block that serve filled in.
        ASSERT_TRUE(pc.waitAnswer(answer, 1000));
        EXPECT_EQ(answer.requestStatus, block.requestStatus);
        EXPECT_EQ(answer.replyLength, block.replyLength);
        EXPECT_EQ(memcmp(answer.data, block.data, block.replyLength), 0);
        // A zero-timeout poll: a second answer would mean the port wrote twice.
        EXPECT_FALSE(pc.waitAnswer(answer, 0)) << "answered twice";
    }

    Controller controller;
    // Members are built in declaration order: controller must exist before node takes its address.
    tp::sim::usb::SimulatedDevice node{&controller};
    tp::sim::usb::SimulatedPcPort pc;
    // pc comes before port, because the port is built from pc's two descriptors.
    host::usb::PassThroughPort port{0, pc.hostAnswerFd(), pc.hostDataFd()};
    DeviceDescriptors descriptors;
    std::unique_ptr<host::usb::UsbDevice> device;
};

TEST_F(PassThroughPortTest, ServesInTheOrderHandlerHostPassThruDevice)
{
    const Bytes& config = descriptors.configuration;
    // Bytes 18 to 26: after the 9-byte configuration and 9-byte interface descriptors comes the
    // 9-byte HID descriptor.
    const Bytes hid(config.begin() + 18, config.begin() + 27);
    // All cases share one fixture in this order, so the controller's OUT data and the device's
    // record build up across them.
    const Case cases[] = {
        // local_handler comes before everything, even a request the host could answer.
        {"local_handler takes its request",
         {0x80, 6, 0x0100, kLocal, 64},
         Answerer::Handler,
         true,
         text("local_handler"),
         false},
        // The host answers standard requests from the descriptors, before passthru_handler.
        {"device descriptor",
         {0x80, 6, 0x0100, kPassThru, 64},
         Answerer::Host,
         true,
         descriptors.device,
         false},
        {"configuration head",
         {0x80, 6, 0x0200, 0, 9},
         Answerer::Host,
         true,
         Bytes(config.begin(), config.begin() + 9),
         false},
        {"whole configuration", {0x80, 6, 0x0200, 0, 0xFFFF}, Answerer::Host, true, config, false},
        {"languages", {0x80, 6, 0x0300, 0, 255}, Answerer::Host, true, {4, 3, 0x09, 0x04}, false},
        {"string 1",
         {0x80, 6, 0x0301, 0x0409, 255},
         Answerer::Host,
         true,
         host::usb::stringDescriptor("Panel"),
         false},
        {"an unknown string is stalled",
         {0x80, 6, 0x0307, kPassThru, 255},
         Answerer::Host,
         false,
         {},
         false},
        {"report descriptor", {0x81, 6, 0x2200, 0, 0x100}, Answerer::Host, true, kReport, false},
        {"no interface 1", {0x81, 6, 0x2200, 1, 0x100}, Answerer::Host, false, {}, false},
        {"HID descriptor", {0x81, 6, 0x2100, 0, 9}, Answerer::Host, true, hid, false},
        {"SET_CONFIGURATION", {0x00, 9, 1, 0, 0}, Answerer::Host, true, {}, false},
        {"GET_STATUS", {0x80, 0, 0, 0, 2}, Answerer::Host, true, {0, 0}, false},
        // Class and vendor requests: passthru_handler, else the device.
        {"passthru_handler answers",
         {0xA1, 1, 0x0100, kPassThru, 8},
         Answerer::Handler,
         true,
         text("passthru"),
         false},
        {"passthru_handler refuses",
         {0x40, 0x11, 0, kRefuse, 0},
         Answerer::Handler,
         false,
         {},
         false},
        {"SET_IDLE goes to the device", {0x21, 0x0A, 0, 0, 0}, Answerer::Device, true, {}, true},
        {"the device answers a vendor IN request",
         {0xC0, 0x10, 0, 0, 5},
         Answerer::Device,
         true,
         counting(5),
         true},
        {"the device takes OUT data",
         {0x40, 0x11, 0, 0, 3, {7, 8, 9}},
         Answerer::Device,
         true,
         {},
         true},
        {"the device stalls", {0xC0, 0x55, 0, 0, 4}, Answerer::Device, false, {}, true},
        {"a standard request the host does not know",
         {0x82, 12, 0, 0x81, 2},
         Answerer::Device,
         false,
         {},
         true},
        // The block holds 1024 data bytes: more IN is cut, more OUT cannot have come whole.
        {"IN longer than a block",
         {0xC0, 0x10, 0, 0, 0x0800},
         Answerer::Device,
         true,
         counting(LECB_DATA_SIZE),
         true},
        {"OUT longer than a block", {0x40, 0x11, 0, 0, 0x0401}, Answerer::Host, false, {}, false},
        {"OUT longer than a block, even for the handler",
         {0x40, 0x11, 0, kLocal, 0x0401},
         Answerer::Host,
         false,
         {},
         false},
    };
    // Tags any failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c);
    }
    EXPECT_EQ(controller.out(), (Bytes{7, 8, 9}));
    // The device saw the long IN request as one block's worth.
    EXPECT_EQ(node.controlRecord().back().wLength, 0x0400);
}

TEST_F(PassThroughPortTest, WithoutADeviceEveryRequestIsStalled)
{
    // Withdraws the device: the host then stalls every request itself and nothing reaches the
    // node.
    port.present(nullptr);
    serve({"device descriptor", {0x80, 6, 0x0100, 0, 18}, Answerer::Host, false, {}, false});
    serve({"vendor", {0xC0, 0x10, 0, 0, 4}, Answerer::Host, false, {}, false});
}

TEST_F(PassThroughPortTest, RunServesEachBlockUntilThePcGoesAway)
{
    std::vector<Answerer> served;
    // `served` is written on the host thread and read only after join, which orders the two.
    std::thread host([&] { port.run([&](const LECB&, Answerer who) { served.push_back(who); }); });
    LECB request;
    memset(&request, 0, sizeof request);
    request.bmRequestType = 0x80;
    request.bRequest = 6;
    request.wValue = 0x0100;
    request.wLength = 18;
    // Both requests are queued before any answer is read; the answers come back in the same order.
    ASSERT_TRUE(pc.sendRequest(request));
    request.bmRequestType = 0xC0;
    request.bRequest = 0x10;
    request.wValue = 0;
    request.wLength = 2;
    ASSERT_TRUE(pc.sendRequest(request));
    LECB answer;
    ASSERT_TRUE(pc.waitAnswer(answer, 2000));
    // The device descriptor is answered from the descriptors by the host.
    EXPECT_EQ(Bytes(answer.data, answer.data + answer.replyLength), descriptors.device);
    ASSERT_TRUE(pc.waitAnswer(answer, 2000));
    // The vendor IN request reaches the controller: the counting pattern of length 2.
    EXPECT_EQ(Bytes(answer.data, answer.data + answer.replyLength), (Bytes{0, 1}));
    // The join below relies on run returning once the PC disconnects.
    pc.disconnect();
    host.join();
    EXPECT_EQ(served, (std::vector<Answerer>{Answerer::Host, Answerer::Device}));
}

}  // namespace
