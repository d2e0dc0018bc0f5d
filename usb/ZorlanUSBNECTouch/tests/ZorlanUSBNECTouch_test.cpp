// ExII: the identification, status and request-2 blocks read from the controller when the
// handler is created, the PC's vendor requests answered from them (and nothing else answered),
// every copy bounded whatever the PC asks or the controller returns, the status-2 latch, and
// reports of other ids forwarded but not decoded.

#include "usb/ZorlanUSBNECTouch/ZorlanUSBNECTouch.h"

#include <errno.h>

#include <functional>
#include <memory>

#include "host/RecordingTouchSink.h"
#include "host/usb/PassThroughPort.h"
#include "host/usb/UsbHost.h"
#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/SerialPluginHarness.h"
#include "sim/testkit/UsbConformance.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "sim/usb/EmulatedPc.h"
#include "usb/UsbCommon/testing/TouchhostRun.h"
#include "usb/ZorlanUSBNECTouch/ExIIController.h"

// The shared USB conformance checks and the driver-table check for this handler.
TP_USB_CONFORMANCE(ZorlanUSBNECTouch, tp::testkit::UsbOpt::noReportDescriptorWatch);
TP_HANDLER_TABLE_TEST(ZorlanUSBNECTouch);

namespace {

using tp::sim::usb::Bytes;
using UsbSetup = tp::sim::usb::Setup;
using tp::testkit::EventRecorder;
using tp::testkit::LogCapture;
using tp::testkit::requestBlock;
using tp::testkit::UsbReader;

// The plugin the host loads for the emulated controller, and the name touchhost is given.
const char kName[] = "ZorlanUSBNECTouch";

// A controller whose answers a test scripts; requests the script leaves (kDefault) are the
// ordinary controller's.
struct ScriptedController : exii::Controller {
    // A sentinel above any byte count a transfer of wLength at most 65535 can return and above any
    // negative error, so a script returning it hands the request to the ordinary controller.
    static constexpr int kDefault = 1 << 30;
    using exii::Controller::Controller;
    std::function<int(const UsbSetup&, uint8_t*)> script;

    int control(const UsbSetup& setup, uint8_t* data) override
    {
        if (script) {
            const int r = script(setup, data);
            if (r != kDefault)
                return r;
        }
        return Controller::control(setup, data);
    }
};

// The controller plugged into the panel as the host does it (the handler created on its node
// and bound), and a PC on pass-through port 0.
struct Panel {
    // The host attaches the controller's descriptors and loads the plugin. The handler is created
    // during attach, so its constructor's reads are already in device.controlRecord() when this
    // returns.
    explicit Panel(exii::Controller& controller) : device(&controller, 20)
    {
        host::usb::AttachOptions options;
        options.pluginDir = tp::testkit::pluginDir();
        options.plugin = kName;
        std::string error;
        attached = host::usb::attach(controller.descriptors(), device.node(), options, &error);
        EXPECT_TRUE(attached && attached->bound()) << error;
        // Left null when the attach failed; each test asserts on it before use.
        handler = attached ? attached->handler() : nullptr;
    }

    struct Outcome {
        int result = 0;
        bool answered = false;
        LECB answer{};
        Bytes data() const
        {
            // Capped at 1024 so a bad replyLength cannot read past answer.data.
            return Bytes(answer.data, answer.data + std::min<size_t>(answer.replyLength, 1024));
        }
    };

    // The PC's request through local_handler, and the answer it got on the port, if any.
    Outcome ask(LECB request)
    {
        Outcome o;
        o.result = handler->local_handler(&request, fds, 0);
        // The 2000 wait applies only when local_handler returned 1. On 0, a zero wait just checks
        // that nothing was written.
        o.answered = pc.waitAnswer(o.answer, o.result == 1 ? 2000 : 0);
        return o;
    }

    tp::sim::usb::SimulatedDevice device;
    std::unique_ptr<host::usb::UsbDevice> attached;
    ZorlanTouchHandler* handler = nullptr;
    tp::sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    host::RecordingTouchSink touches;
};

// n must not exceed block.size().
Bytes first(const Bytes& block, size_t n) { return Bytes(block.begin(), block.begin() + n); }

// `n` bytes of `block`, then 0xFF up to `size`.
Bytes padded(const Bytes& block, size_t n, size_t size)
{
    Bytes b = first(block, n);
    b.resize(size, 0xFF);
    return b;
}

std::string setupText(const UsbSetup& s)
{
    // Gives the record lines the tests compare with, such as "c0 0a 0000 0000 0010": a vendor IN
    // read, request 10, wLength 16.
    char text[40];
    snprintf(text, sizeof text, "%02x %02x %04x %04x %04x", s.bmRequestType, s.bRequest, s.wValue,
             s.wIndex, s.wLength);
    return text;
}

// The controller's control transfers, in the order it saw them.
std::vector<std::string> record(const tp::sim::usb::SimulatedDevice& device)
{
    std::vector<std::string> out;
    for (const UsbSetup& s : device.controlRecord())
        out.push_back(setupText(s));
    return out;
}

TEST(ZorlanUSBNECTouch, ReadsTheControllerWhenCreatedSizedByItsFirmware)
{
    // Firmware 2 reads three blocks, the status at 8 bytes; from 3 on, four, with the long
    // identification (0x18 = 24) and a 20-byte (0x14) status.
    const struct {
        uint8_t firmware;
        std::vector<std::string> reads;
    } cases[] = {
        // The short identification only, and the short status.
        {2, {"c0 0a 0000 0000 0010", "c0 06 0000 0000 0008", "c0 02 0000 0500 0007"}},
        {3,
         {"c0 0a 0000 0000 0010", "c0 0a 0000 0000 0018", "c0 06 0000 0000 0014",
          "c0 02 0000 0500 0007"}},
        {4,
         {"c0 0a 0000 0000 0010", "c0 0a 0000 0000 0018", "c0 06 0000 0000 0014",
          "c0 02 0000 0500 0007"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.firmware));
        exii::Controller controller(c.firmware);
        LogCapture log;
        Panel panel(controller);
        ASSERT_TRUE(panel.handler);
        EXPECT_EQ(record(panel.device), c.reads);
        EXPECT_FALSE(log.contains("IOCTL Failed"));
        EXPECT_EQ(log.count("3M/Ex II Touch handler initialized...."), 1u);
        for (int port = 0; port < 4; ++port)
            EXPECT_TRUE(panel.handler->deviceReady(port)) << port;
        EXPECT_TRUE(panel.handler->thinPassthruMode());
        // No report descriptor on a vendor-class interface: reports are the endpoint's packets.
        EXPECT_EQ(panel.handler->reportSize(), exii::Controller::kReportBytes);
    }
}

// The PC's requests as the table answers them, and what reaches neither the answer nor the
// controller.
TEST(ZorlanUSBNECTouch, AnswersThePcsVendorRequestsFromWhatItRead)
{
    // kHost means local_handler returned 0 and wrote no answer.
    enum Answer { kAck, kStall, kHost };
    const struct {
        uint8_t firmware;
        LECB request;
        Answer answer;
        std::function<Bytes(const exii::Controller&)> data;
        const char* line;   // logged, or null for no line at all
        const char* level;  // of the line
    } cases[] = {
        // Firmware 2.x: 16 bytes of identification, then the eight 0xFF it never sent.
        {2, requestBlock(0xC0, 10, 0, 0, 24), kAck,
         [](const exii::Controller& c) { return padded(c.identification(), 16, 24); },
         "[ExII Touch Driver] Responding to ID request w/ 24 bytes, 1", "Diag"},
        {2, requestBlock(0xC0, 6, 0, 0, 20), kStall, nullptr,
         "[ExII Touch Driver] Stalling status request of incorrect size(20) or old fw(2)", "Diag"},
        {2, requestBlock(0xC0, 6, 0, 0, 8), kAck,
         [](const exii::Controller& c) { return first(c.status(), 8); },
         "[ExII Touch Driver] Status request w/ len(8)", "Diag"},
        // Firmware 3.x and later: the long forms; 20 status bytes answered without a word.
        {4, requestBlock(0xC0, 6, 0, 0, 20), kAck,
         [](const exii::Controller& c) { return c.status(); }, nullptr, nullptr},
        {4, requestBlock(0xC0, 6, 0, 0, 8), kAck,
         [](const exii::Controller& c) { return first(c.status(), 8); },
         "[ExII Touch Driver] Status request w/ len(8)", "Diag"},
        {4, requestBlock(0xC0, 6, 0, 0, 16), kStall, nullptr,
         "[ExII Touch Driver] Stalling status request of incorrect size(16) or old fw(4)", "Diag"},
        {3, requestBlock(0xC0, 6, 0, 0, 20), kAck,
         [](const exii::Controller& c) { return c.status(); }, nullptr, nullptr},
        {4, requestBlock(0xC0, 10, 0, 0, 24), kAck,
         [](const exii::Controller& c) { return c.identification(); },
         "[ExII Touch Driver] Responding to ID request w/ 24 bytes, 1", "Diag"},
        {4, requestBlock(0xC0, 12, 0, 0, 16), kAck,
         [](const exii::Controller& c) { return first(c.identification(), 16); },
         "[ExII Touch Driver] Responding to request 0xc", "Diag"},
        // Request 2 by wValue.
        {4, requestBlock(0xC0, 2, 0, 0x0500, 7), kAck,
         [](const exii::Controller& c) { return c.request2(); },
         "[ExII Touch Driver] Ack'ing request 2, type c0, len 7", "Diag"},
        {4, requestBlock(0xC0, 2, 1, 0x0500, 7), kStall, nullptr,
         "[ExII Touch Driver] Stalling request 2, type c0, len 7", "Diag"},
        {4, requestBlock(0xC0, 4, 0, 0, 2), kStall, nullptr,
         "[ExII Touch Driver] Stalling request 4, type c0, len 2", "Diag"},
        {4, requestBlock(0xC0, 8, 0, 0, 0), kStall, nullptr,
         "[ExII Touch Driver] Stalling request 8, type c0, len 0", "Diag"},
        {4, requestBlock(0xC0, 5, 3, 4, 9), kStall, nullptr,
         "[ExII Touch Driver] Stalling unknown vendor request : 0x5, type c0, len 9, value 3, "
         "index 4",
         "WARN"},
        // The reset is acknowledged with no data; the direction is not looked at.
        {4, requestBlock(0xC0, 7, 0, 0, 0), kAck, [](const exii::Controller&) { return Bytes(); },
         "[ExII Touch Driver] Responding to reset request", "Diag"},
        {4, requestBlock(0x40, 7, 0, 0, 0), kAck, [](const exii::Controller&) { return Bytes(); },
         "[ExII Touch Driver] Responding to reset request", "Diag"},
        // Class and standard requests are the host's.
        {4, requestBlock(0x21, 0x0A, 0, 0, 0), kHost, nullptr,
         "[ExII Touch Driver] Not a vendor msg, req(a), type(21), value(0), index(0)", "Diag"},
        {4, requestBlock(0x80, 6, 0x0100, 0, 18), kHost, nullptr,
         "[ExII Touch Driver] Not a vendor msg, req(6), type(80), value(100), index(0)", "Diag"},
        {4, requestBlock(0x00, 9, 1, 0, 0), kHost, nullptr,
         "[ExII Touch Driver] Stalling class msg, req(9), type(0), value(1), index(0)", "Diag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "firmware " << int(c.firmware) << ", request " << std::hex
                     << int(c.request.bmRequestType) << " " << int(c.request.bRequest));
        exii::Controller controller(c.firmware);
        Panel panel(controller);
        ASSERT_TRUE(panel.handler);
        // The constructor's reads, counted so that any read made while answering would show.
        const size_t reads = panel.device.controlRecord().size();
        // Created after the Panel, so only the lines of this request are captured.
        LogCapture log;
        const Panel::Outcome o = panel.ask(c.request);
        EXPECT_EQ(panel.device.controlRecord().size(), reads) << "the controller was asked";
        if (c.answer == kHost) {
            EXPECT_EQ(o.result, 0);
            EXPECT_FALSE(o.answered);
        } else {
            EXPECT_EQ(o.result, 1);
            ASSERT_TRUE(o.answered);
            EXPECT_EQ(o.answer.requestStatus,
                      c.answer == kAck ? LECB_STATUS_ACK : LECB_STATUS_STALL);
            if (c.answer == kAck) {
                EXPECT_EQ(o.data(), c.data(controller));
            } else {
                EXPECT_EQ(o.answer.replyLength, 0u);
            }
        }
        if (c.line) {
            EXPECT_EQ(log.count(c.line), 1u) << (log.messages().empty() ? "" : log.messages()[0]);
            EXPECT_EQ(log.levelOf(c.line), c.level);
        } else {
            // Only the 20-byte status at firmware 3 and up is answered without a log line.
            EXPECT_TRUE(log.messages().empty()) << log.messages()[0];
        }
        // The unknown request is dumped after its line.
        EXPECT_EQ(log.contains("USB request: type 0xc0 req 0x05"), c.request.bRequest == 5);
    }
}

// Whatever length the PC asks for, the answer holds no more than the block it comes from, and
// nothing outside the blocks or the request block is read or written (AddressSanitizer).
TEST(ZorlanUSBNECTouch, AnswersAreBoundedByTheBlockWhateverTheLength)
{
    exii::Controller controller(4);
    Panel panel(controller);
    ASSERT_TRUE(panel.handler);
    const struct {
        uint8_t bRequest;
        uint16_t wValue, wIndex;
        size_t block;
    } blocks[] = {{2, 0, 0x0500, exii::kReq2Bytes},
                  {10, 0, 0, exii::kIdBytes},
                  {12, 0, 0, exii::kIdBytes},
                  {6, 0, 0, exii::kStatusBytes}};
    // Lengths around each block size, the 1024-byte request block and the largest wLength.
    const uint16_t lengths[] = {0,  1,  6,  7,    8,    19,   20,   21,
                                23, 24, 25, 1023, 1024, 1025, 4096, 65535};
    for (const auto& b : blocks) {
        // Every one of these types has bit 6 set, so each is answered as a vendor request and
        // local_handler returns 1.
        for (uint8_t type : {0xC0, 0x40, 0xC1, 0xE0}) {
            for (uint16_t length : lengths) {
                SCOPED_TRACE(::testing::Message()
                             << "request " << int(b.bRequest) << " type " << std::hex << int(type)
                             << std::dec << " wLength " << length);
                // A block of its own on the heap: a write past it is caught.
                std::unique_ptr<LECB> request(
                    new LECB(requestBlock(type, b.bRequest, b.wValue, b.wIndex, length)));
                // 0xEE marks every byte of the request block, so any write past the reply shows.
                memset(request->data, 0xEE, sizeof request->data);
                ASSERT_EQ(panel.handler->local_handler(request.get(), panel.fds, 0), 1);
                LECB answer;
                ASSERT_TRUE(panel.pc.waitAnswer(answer, 2000));
                // Only the status request stalls here, at lengths other than 8 and 20.
                if (answer.requestStatus == LECB_STATUS_STALL) {
                    EXPECT_EQ(answer.replyLength, 0u);
                    continue;
                }
                // Example: request 10 with wLength 25 answers 24; with 7, 7.
                const size_t expected = std::min<size_t>(length, b.block);
                EXPECT_EQ(answer.replyLength, expected);
                for (size_t i = expected; i < sizeof answer.data; ++i)
                    ASSERT_EQ(answer.data[i], 0xEE) << "byte " << i << " written";
            }
        }
    }
}

TEST(ZorlanUSBNECTouch, KeepsOnlyWhatTheControllerSentAndAtMostTheBlock)
{
    // The controller writes junk over its whole data area and claims `count` bytes.
    auto answering = [](int idShort, int idLong, int status, int req2) {
        // The controller fills its whole data area with 0xAB, then copies the real block. The
        // count it claims decides how much is kept, so a byte kept beyond the claim would show as
        // 0xAB.
        return [=](const UsbSetup& s, uint8_t* data) -> int {
            const exii::Controller real(4);
            Bytes block = s.bRequest == 10  ? real.identification()
                          : s.bRequest == 6 ? real.status()
                                            : real.request2();
            memset(data, 0xAB, 1024);
            memcpy(data, block.data(), std::min<size_t>(block.size(), s.wLength));
            if (s.bRequest == 10)
                return s.wLength == 16 ? idShort : idLong;
            if (s.bRequest == 6)
                return status;
            if (s.bRequest == 2)
                return req2;
            return ScriptedController::kDefault;
        };
    };
    const exii::Controller real(4);
    const struct {
        const char* what;
        std::function<int(const UsbSetup&, uint8_t*)> script;
        // Example, "short replies": the long identification claims 10, so 10 identification bytes
        // then 14 of 0xFF; the status claims 3, so 3 bytes then 17 of 0xFF.
        Bytes id, status, req2;  // what the PC gets for 24, 20 and 7 bytes
    } cases[] = {
        {"every read stalled", answering(-EPIPE, -EPIPE, -EPIPE, -EPIPE), Bytes(24, 0xFF),
         Bytes(20, 0xFF), Bytes(7, 0xFF)},
        {"every read empty", answering(0, 0, 0, 0), Bytes(24, 0xFF), Bytes(20, 0xFF),
         Bytes(7, 0xFF)},
        {"short replies", answering(5, 10, 3, 2), padded(real.identification(), 10, 24),
         padded(real.status(), 3, 20), padded(real.request2(), 2, 7)},
        {"the long identification fails", answering(16, -EPIPE, 20, 7),
         padded(real.identification(), 16, 24), real.status(), real.request2()},
        {"whole replies", answering(16, 24, 20, 7), real.identification(), real.status(),
         real.request2()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedController controller(4);
        controller.script = c.script;
        LogCapture log;
        Panel panel(controller);
        ASSERT_TRUE(panel.handler);
        // Errors here come back as the script's counts, not as failed ioctls, so controlRead logs
        // nothing.
        EXPECT_FALSE(log.contains("IOCTL Failed")) << "the transfers themselves worked";
        EXPECT_EQ(panel.ask(requestBlock(0xC0, 10, 0, 0, 24)).data(), c.id);
        EXPECT_EQ(panel.ask(requestBlock(0xC0, 6, 0, 0, 20)).data(), c.status);
        EXPECT_EQ(panel.ask(requestBlock(0xC0, 2, 0, 0x0500, 7)).data(), c.req2);
    }
}

TEST(ZorlanUSBNECTouch, AFailedTransferIsLoggedAndTheBlocksStayFilled)
{
    exii::Controller controller(4);
    tp::sim::usb::SimulatedDevice device(&controller, 20);
    // Unplugged before the handler exists, so every one of the constructor's reads fails.
    device.unplug();  // every control transfer fails with ENODEV
    tp::testkit::UsbPluginHarness h(kName);
    LogCapture log;
    std::string error;
    // Created without attach: the constructor's four reads happen here, before any bind.
    host::UsbHandlerPtr owned = h.plugin()->createUSBTouchHandler(device.node().c_str(), &error);
    ZorlanTouchHandler* handler = tp::testkit::UsbPluginHarness::touchHandler(owned);
    ASSERT_TRUE(handler) << error;
    // The short identification (0xFF taken as a new firmware: the long one too), status, req 2.
    const std::string line = "IOCTL Failed, errno = " + std::to_string(ENODEV);
    EXPECT_EQ(log.count(line), 4u);
    EXPECT_EQ(log.levelOf(line), "ERROR");
    // Bound only now; the answers still come from the blocks left 0xFF by the failed reads.
    ASSERT_TRUE(h.bind(*handler));
    tp::sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    // The 20-byte status is answered because the firmware byte read as 0xFF is not below 3.
    for (const auto& r : {std::make_pair(requestBlock(0xC0, 10, 0, 0, 24), Bytes(24, 0xFF)),
                          std::make_pair(requestBlock(0xC0, 6, 0, 0, 20), Bytes(20, 0xFF)),
                          std::make_pair(requestBlock(0xC0, 2, 0, 0x500, 7), Bytes(7, 0xFF))}) {
        LECB request = r.first;
        ASSERT_EQ(handler->local_handler(&request, fds, 0), 1);
        LECB answer;
        ASSERT_TRUE(pc.waitAnswer(answer, 2000));
        EXPECT_EQ(Bytes(answer.data, answer.data + answer.replyLength), r.second);
    }
}

// Traces received(): {17, 16, 24} keeps 16 because only 16 were asked; {30, 1024, 20} keeps 20,
// the block; any count of 0 or below keeps 0.
TEST(ZorlanUSBNECTouch, ReplyCountsAreBoundedByWhatWasAskedAndTheBlock)
{
    // What a driver claims, against what was asked and what the block holds.
    const struct {
        long count;
        size_t asked, block, kept;
    } cases[] = {
        {-1, 16, 24, 0},   {-EPIPE, 24, 24, 0},       {0, 16, 24, 0},
        {5, 16, 24, 5},    {16, 16, 24, 16},          {17, 16, 24, 16},
        {24, 24, 24, 24},  {25, 24, 24, 24},          {1024, 24, 24, 24},
        {100000, 7, 7, 7}, {2147483647L, 20, 20, 20}, {30, 1024, 20, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exii::received(c.count, c.asked, c.block), c.kept)
            << c.count << " of " << c.asked << " into " << c.block;
    EXPECT_EQ(exii::answered(65535, 24), 24u);
    EXPECT_EQ(exii::answered(3, 24), 3u);
    // answered() caps at LECB_DATA_SIZE even when the block is larger.
    EXPECT_EQ(exii::answered(65535, 4096), 1024u) << "a request block carries 1024 bytes";
}

// Requests the host hands on to the controller: the controller's answer, no more, reaches the PC.
TEST(ZorlanUSBNECTouch, PassesOtherRequestsToTheControllerAndAnswersWithItsReply)
{
    ScriptedController controller(4);
    // A GET_REPORT that brings 3 bytes and leaves 0xAB after them, so copying more than 3 would
    // show.
    controller.script = [](const UsbSetup& s, uint8_t* data) -> int {
        if (s.bmRequestType == 0xA1 && s.bRequest == 0x01) {  // GET_REPORT: three bytes
            memset(data, 0xAB, 1024);
            data[0] = 1, data[1] = 2, data[2] = 3;
            return 3;
        }
        return ScriptedController::kDefault;
    };
    Panel panel(controller);
    ASSERT_TRUE(panel.handler);
    // SET_IDLE is acknowledged by the ordinary controller. SET_REPORT is refused, giving -1 and no
    // answer. A wLength of 65535 also gives -1, and, per the count at the end of the loop, reaches
    // no controller at all.
    const struct {
        LECB request;
        int result;
        Bytes reply;
    } cases[] = {
        {requestBlock(0xA1, 0x01, 0x0100, 0, 8), 1, {1, 2, 3}},
        {requestBlock(0x21, 0x0A, 0, 0, 0), 1, {}},            // SET_IDLE, acknowledged
        {requestBlock(0x21, 0x09, 0x0200, 0, 2), -1, {}},      // refused by the controller
        {requestBlock(0xA1, 0x01, 0x0100, 0, 65535), -1, {}},  // more than a block carries
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << int(c.request.bmRequestType) << " " << int(c.request.bRequest)
                     << std::dec << " " << c.request.wLength);
        const size_t sent = panel.device.controlRecord().size();
        std::unique_ptr<LECB> request(new LECB(c.request));
        memset(request->data, 0xEE, sizeof request->data);
        // 0xCD in the buffer marks any byte the controller did not write.
        unsigned char buffer[LECB_DATA_SIZE];
        memset(buffer, 0xCD, sizeof buffer);
        EXPECT_EQ(panel.handler->passthru_handler(request.get(), panel.fds, buffer), c.result);
        LECB answer;
        const bool answered = panel.pc.waitAnswer(answer, c.result == 1 ? 2000 : 0);
        EXPECT_EQ(answered, c.result == 1);
        if (answered) {
            EXPECT_EQ(answer.requestStatus, LECB_STATUS_ACK);
            EXPECT_EQ(Bytes(answer.data, answer.data + answer.replyLength), c.reply);
            // The byte after the reply keeps the 0xEE fill: only n bytes were moved.
            EXPECT_EQ(answer.data[c.reply.size()], 0xEE) << "a byte the controller did not send";
        }
        // A transfer is recorded only for requests of at most 1024 bytes.
        EXPECT_EQ(panel.device.controlRecord().size(), sent + (c.request.wLength <= 1024 ? 1 : 0));
    }

    // Through the host: class requests reach the controller, vendor ones never do.
    host::usb::PassThroughPort port(0, panel.pc.hostAnswerFd(), panel.pc.hostDataFd());
    port.present(panel.attached.get());
    LECB idle = requestBlock(0x21, 0x0A, 0, 0, 0);
    EXPECT_EQ(port.serve(idle), host::usb::Answerer::Handler);
    LECB id = requestBlock(0xC0, 10, 0, 0, 24);
    const size_t sent = panel.device.controlRecord().size();
    EXPECT_EQ(port.serve(id), host::usb::Answerer::Handler);
    EXPECT_EQ(panel.device.controlRecord().size(), sent);
}

TEST(ZorlanUSBNECTouch, StatusTwoAlternatesAndAnyOtherStatusClearsTheLatch)
{
    const struct {
        std::vector<uint8_t> statuses;
        // Example {3, 0, 2}: 3 sets the latch (down), 0 clears it (up), 2 flips it back (down).
        std::vector<bool> down;
    } cases[] = {
        {{2, 2, 2}, {true, false, true}},          {{3, 2}, {true, false}},
        {{3, 3, 2, 2}, {true, true, false, true}}, {{3, 0, 2}, {true, false, true}},
        {{2, 1, 2}, {true, false, true}},          {{0, 4, 0xFF}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.statuses));
        exii::Controller controller(4);
        Panel panel(controller);
        ASSERT_TRUE(panel.handler);
        {
            UsbReader reader(*panel.handler, panel.device);
            for (uint8_t s : c.statuses)
                panel.device.sendReport(exii::Controller::report(1, s, 0x1234, 0x5678));
            reader.finish();
        }
        std::vector<bool> down;
        for (const host::TouchReport& t : panel.touches.reports()) {
            down.push_back(t.down);
            // The position is decoded whether or not the report is down.
            EXPECT_EQ(t.raw, GfPoint(0x1234, 0x5678));
        }
        EXPECT_EQ(down, c.down);
    }
}

TEST(ZorlanUSBNECTouch, ReportsOfOtherIdsAreForwardedButNotDecoded)
{
    // Only the two id-1 reports of full length are touches: status 3 down, then status 0 up. The
    // id-2, id-0 and 3-byte reports are not decoded.
    const std::vector<Bytes> sent = {
        exii::Controller::report(1, 3, 0x0100, 0x0200),
        exii::Controller::report(2, 3, 0x0300, 0x0400),
        {0x01, 0x03, 0x05},  // too short to hold a position
        exii::Controller::report(0, 0, 0, 0),
        exii::Controller::report(1, 0, 0x0100, 0x0200),
    };
    for (bool thin : {false, true}) {
        SCOPED_TRACE(thin ? "thin pass-through" : "forwarding");
        exii::Controller controller(4);
        Panel panel(controller);
        ASSERT_TRUE(panel.handler);
        EventRecorder events;
        panel.handler->setThinPassthru(thin);
        {
            UsbReader reader(*panel.handler, panel.device);
            for (const Bytes& r : sent)
                panel.device.sendReport(r);
            reader.finish();
        }
        // Forwarding sends all five reports, decoded or not; thin pass-through sends none.
        EXPECT_EQ(events.count(), thin ? 0u : sent.size());
        const auto touches = panel.touches.reports();
        ASSERT_EQ(touches.size(), 2u);
        EXPECT_TRUE(touches[0].down);
        EXPECT_FALSE(touches[1].down);
        EXPECT_EQ(touches[1].raw, GfPoint(0x0100, 0x0200));
    }
}

TEST(ZorlanUSBNECTouch, PositionOfAReportOfAnotherIdIsTheOrigin)
{
    exii::Controller controller(4);
    Panel panel(controller);
    ASSERT_TRUE(panel.handler);
    const Bytes other = exii::Controller::report(2, 3, 0x1234, 0x5678);
    // Id 2 gives the origin whatever its bytes hold.
    EXPECT_EQ(panel.handler->extractPosition(other.data()), GfPoint(0, 0));
    const Bytes touch = exii::Controller::report(1, 3, 0x1234, 0x5678);
    EXPECT_EQ(panel.handler->extractPosition(touch.data()), GfPoint(0x1234, 0x5678));
}

// touchhost as a person runs it: the emulated controller's stroke prints its touches, and the
// PC's ExII driver gets its vendor requests answered by the handler, in order.
TEST(ZorlanUSBNECTouch, TouchhostPlaysTheStrokeAndAnswersThePc)
{
    const usb_testing::TouchhostRun run({"--emulate", "--pc", kName});
    ASSERT_EQ(run.status, 0) << run.err;
    // The stroke's coordinates: 0x1000, 0x0800 is 4096, 2048 and 0x1100, 0x0880 is 4352, 2176. The
    // id-2 report prints nothing.
    EXPECT_EQ(run.touches,
              (std::vector<std::string>{"down 4096 2048", "down 4352 2176", "up 4352 2176"}));

    using tp::sim::usb::hex;
    const exii::Controller c(4);
    auto ack = [](const char* request, const Bytes& data) {
        return std::string("pc ") + request + " -> ack " + hex(data.data(), data.size()) +
               " (handler)";
    };
    // In the order of pcProtocol(). Every answer comes through the handler; SET_IDLE's ack is the
    // controller's reply relayed by passthru_handler.
    const std::vector<std::string> protocol = {
        ack("c0 0a 0000 0000 0018", c.identification()),
        ack("c0 0c 0000 0000 0010", first(c.identification(), 16)),
        ack("c0 06 0000 0000 0014", c.status()),
        ack("c0 06 0000 0000 0008", first(c.status(), 8)),
        "pc c0 06 0000 0000 0010 -> stall (handler)",
        ack("c0 02 0000 0500 0007", c.request2()),
        "pc c0 02 0001 0500 0007 -> stall (handler)",
        "pc c0 04 0000 0000 0000 -> stall (handler)",
        "pc c0 08 0000 0000 0000 -> stall (handler)",
        "pc c0 07 0000 0000 0000 -> ack (handler)",
        "pc c0 05 0000 0000 0004 -> stall (handler)",
        "pc 21 0a 0000 0000 0000 -> ack (handler)",  // the controller's answer
    };
    // After the enumeration (the host's answers), the PC's driver, request by request.
    ASSERT_GE(run.pc.size(), protocol.size()) << run.out;
    EXPECT_EQ(run.lastPc(protocol.size()), protocol) << run.out;
    // The PC's first exchange is the standard device-descriptor read (wLength 0x12), answered
    // during enumeration.
    EXPECT_EQ(run.pc[0].rfind("pc 80 06 0100 0000 0012 -> ack 1201", 0), 0u) << run.pc[0];
}

}  // namespace
