// EZScreen/DWAV analog: 11-bit positions from 16-byte reads, the lone touch byte taken as a
// release, and the PC's vendor packets answered on the port's data descriptor in writes of at
// most five bytes, whatever the PC sends.

#include "usb/ZorlanUSBAnalogTouch/ZorlanUSBAnalogTouch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "usb/UsbCommon/testing/BoundHandler.h"
#include "usb/UsbCommon/testing/TouchhostRun.h"
#include "usb/ZorlanUSBAnalogTouch/AnalogProtocol.h"

// It posts no report to the host at all, and does not watch for the report descriptor.
TP_USB_CONFORMANCE(ZorlanUSBAnalogTouch, tp::testkit::UsbOpt::ownForwardingGate,
                   tp::testkit::UsbOpt::noReportDescriptorWatch);
TP_HANDLER_TABLE_TEST(ZorlanUSBAnalogTouch);

namespace {

using tp::sim::usb::Bytes;
using tp::testkit::LogCapture;
using tp::testkit::requestBlock;

const char kName[] = "ZorlanUSBAnalogTouch";

// A bound handler on the emulated controller.
struct Controller : usb_testing::BoundHandler {
    Controller() : BoundHandler(kName) {}
};

// The PC's side of the port's data descriptor, keeping each write the handler makes apart.
struct DataLine {
    int ends[2] = {-1, -1};
    tp::sim::usb::SimulatedPcPort port;  // the first descriptor: nothing may be answered there
    int fds[2] = {port.hostAnswerFd(), -1};

    DataLine()
    {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        fds[1] = ends[0];
    }
    ~DataLine()
    {
        for (int fd : ends)
            if (fd >= 0)
                close(fd);
    }

    // The writes so far, one entry each.
    std::vector<Bytes> writes()
    {
        std::vector<Bytes> out;
        unsigned char buffer[2048];
        ssize_t n;
        while ((n = recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            out.emplace_back(buffer, buffer + n);
        return out;
    }
};

LECB packet(uint8_t type, uint8_t request, const Bytes& data, uint16_t length = 4)
{
    LECB r = requestBlock(type, request, 0, 0, length);
    memcpy(r.data, data.data(), data.size());
    return r;
}

Bytes text(const char* bytes, size_t n) { return Bytes(bytes, bytes + n); }

TEST(ZorlanUSBAnalogTouch, DecodesElevenBitPositions)
{
    const struct {
        const char* what;
        std::vector<Bytes> reports;
        std::vector<std::pair<bool, GfPoint>> touches;
    } cases[] = {
        {"touching", {{0x81, 0x05, 0x10, 0x03, 0x20}}, {{true, {416, 656}}}},
        {"released", {{0x80, 0x05, 0x10, 0x03, 0x20}}, {{false, {416, 656}}}},
        {"every bit", {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, {{true, {2047, 2047}}}},
        {"sixteen bytes read, five decoded",
         {{0x81, 0x05, 0x10, 0x03, 0x20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
         {{true, {416, 656}}}},
        // A lone touch byte is a release, where the touch was; so is a lone release byte.
        {"a lone 0x81",
         {{0x81, 0x05, 0x10, 0x03, 0x20}, {0x81}},
         {{true, {416, 656}}, {false, {416, 656}}}},
        {"a lone 0x80",
         {{0x81, 0x05, 0x10, 0x03, 0x20}, {0x80}},
         {{true, {416, 656}}, {false, {416, 656}}}},
        // Without the report mark it is not a report, and takes nothing from the last one.
        {"bit 7 clear", {{0x01, 0x05, 0x10, 0x03, 0x20}}, {}},
        {"bit 7 clear between",
         {{0x81, 0x05, 0x10, 0x03, 0x20}, {0x01, 0x0F, 0x7F, 0x0F, 0x7F}, {0x81}},
         {{true, {416, 656}}, {false, {416, 656}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Controller ctl;
        LogCapture log;
        ctl.play(c.reports);
        std::vector<std::pair<bool, GfPoint>> touches;
        for (const host::TouchReport& t : ctl.h.touches().reports())
            touches.push_back({t.down, t.raw});
        EXPECT_EQ(touches, c.touches);
        EXPECT_EQ(log.count("raw touch input x="), c.touches.size());
    }
    Controller ctl;
    LogCapture log;
    ctl.play({{0x81, 0x05, 0x10, 0x03, 0x20}});
    EXPECT_EQ(log.count("raw touch input x=1a0, y=290"), 1u);
    EXPECT_EQ(log.levelOf("raw touch input x=1a0, y=290"), "Diag");
}

TEST(ZorlanUSBAnalogTouch, PostsNoReportToTheHost)
{
    Controller ctl;
    tp::testkit::EventRecorder events;
    tp::testkit::ForwardingGate gate(ctl.handler, true);
    ctl.play({{0x81, 0x05, 0x10, 0x03, 0x20}, {0x80, 0x05, 0x10, 0x03, 0x20}});
    EXPECT_EQ(events.count(), 0u);
    EXPECT_EQ(ctl.h.touches().count(), 2u);
}

TEST(ZorlanUSBAnalogTouch, AnswersThePcsPacketsOnTheDataDescriptor)
{
    const Bytes diagnostic = {0x0A, 0x01, 0x41};
    const struct {
        const char* what;
        LECB request;
        std::vector<Bytes> writes;
        const char* line;  // logged, or null for no line at all
        const char* level;
    } cases[] = {
        {"controller type E",
         packet(0x40, 0, {0x0A, 0x00, 'E', 0x00}),
         {{0x0A, 0x08, 'E', 'Q', 'V'}, text("T2012", 5)},
         "[EZScreen/DWAV] Controller type request decoded, 45",
         "Diag"},
        {"controller type F",
         packet(0x40, 0, {0x0A, 0x00, 'F', 0x00}),
         {{0x0A, 0x08, 'F', 'Q', 'V'}, text("T2012", 5)},
         "[EZScreen/DWAV] Controller type request decoded, 46",
         "Diag"},
        {"firmware version",
         packet(0x40, 0, {0x0A, 0x00, 'D', 0x00}),
         {{0x0A, 0x05, 'D', '2', '.'}, text("1B", 2)},
         "[EZScreen/DWAV] FW request decoded",
         "Diag"},
        {"diagnostic",
         packet(0x40, 0, {0x0A, 0x00, 'A', 0x00}),
         {diagnostic},
         "[EZScreen/DWAV] Diag packet decoded",
         "Diag"},
        {"C: nothing to say", packet(0x40, 0, {0x0A, 0x00, 'C', 0x00}), {}, nullptr, nullptr},
        {"B: undocumented",
         packet(0x40, 0, {0x0A, 0x00, 'B', 0x00}),
         {},
         "[EZScreen/DWAV] Undoc'd command requested: 42(B)",
         "ERROR"},
        {"another letter",
         packet(0x40, 0, {0x0A, 0x00, 'Z', 0x00}),
         {},
         "[EZScreen/DWAV] Undoc'd command requested: 5a(Z)",
         "ERROR"},
        {"the direction is not looked at",
         packet(0xC0, 0, {0x0A, 0x00, 'A', 0x00}),
         {diagnostic},
         "[EZScreen/DWAV] Diag packet decoded",
         "Diag"},
        // Not a packet: the diagnostic answer, in one write.
        {"another request code",
         packet(0x40, 1, {0x0A, 0x00, 'A', 0x00}),
         {diagnostic},
         "[EZScreen/DWAV] invalid request from TP, read 0, 0",
         "WARN"},
        {"no start byte",
         packet(0x40, 0, {0x0B, 0x00, 'A', 0x00}),
         {diagnostic},
         "[EZScreen/DWAV] invalid request from TP, read 0, 0",
         "WARN"},
        {"a start byte the PC did not send",
         packet(0x40, 0, {0x0A, 0x00, 'A', 0x00}, 0),
         {diagnostic},
         "[EZScreen/DWAV] invalid request from TP, read 0, 0",
         "WARN"},
        {"a command the PC did not send",
         packet(0x40, 0, {0x0A, 0x00, 'A', 0x00}, 2),
         {},
         "[EZScreen/DWAV] Undoc'd command requested: 0",
         "ERROR"},
        // Class and standard requests are not the handler's, and not a word is said.
        {"class", packet(0x21, 0x0A, {0x0A, 0x00, 'A'}), {}, nullptr, nullptr},
        {"standard", packet(0x80, 6, {0x0A, 0x00, 'A'}), {}, nullptr, nullptr},
    };
    Controller ctl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataLine line;
        LogCapture log;
        LECB request = c.request;
        EXPECT_EQ(ctl.handler->local_handler(&request, line.fds, 0), 0) << "the host goes on";
        EXPECT_EQ(line.writes(), c.writes);
        LECB answer;
        EXPECT_FALSE(line.port.waitAnswer(answer, 0)) << "answered as a control request";
        if (c.line) {
            EXPECT_EQ(log.count(c.line), 1u) << (log.messages().empty() ? "" : log.messages()[0]);
            EXPECT_EQ(log.levelOf(c.line), c.level);
        } else {
            EXPECT_TRUE(log.messages().empty()) << log.messages()[0];
        }
        const bool dumped = c.level && std::string(c.level) != "Diag";
        EXPECT_EQ(log.contains("USB request: type"), dumped);
    }

    // The port driver's words are logged with an invalid request.
    DataLine line;
    LogCapture log;
    LECB request = packet(0x40, 3, {0x00});
    request.replyLength = 7;
    request.requestWord = 0x12345678;
    ctl.handler->local_handler(&request, line.fds, 0);
    EXPECT_EQ(log.count("[EZScreen/DWAV] invalid request from TP, read 7, 12345678"), 1u);
}

// Whatever the PC sends, at most 32 bytes of it are looked at, nothing outside the request
// block is read (AddressSanitizer), and every answer is one of the handler's own.
TEST(ZorlanUSBAnalogTouch, AnyRequestIsReadWithinItsBlock)
{
    Controller ctl;
    const std::vector<Bytes> answers = {{0x0A, 0x01, 0x41},
                                        {0x0A, 0x05, 'D', '2', '.', '1', 'B'},
                                        {0x0A, 0x08, 'E', 'Q', 'V', 'T', '2', '0', '1', '2'},
                                        {0x0A, 0x08, 'F', 'Q', 'V', 'T', '2', '0', '1', '2'}};
    std::mt19937 random(16);
    const uint16_t lengths[] = {0, 1, 2, 3, 4, 31, 32, 33, 1023, 1024, 1025, 4096, 65535};
    for (uint16_t length : lengths) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            SCOPED_TRACE(::testing::Message() << "wLength " << length << ", pattern " << pattern);
            std::unique_ptr<LECB> request(new LECB(requestBlock(0x40, 0, 0, 0, length)));
            for (unsigned char& b : request->data)
                b = pattern == 0   ? 0x0A
                    : pattern == 1 ? static_cast<unsigned char>(random())
                    : pattern == 2 ? 'E'
                                   : 0x00;
            if (pattern == 2)
                request->data[0] = 0x0A;
            DataLine line;
            EXPECT_EQ(ctl.handler->local_handler(request.get(), line.fds, 0), 0);
            Bytes answer;
            for (const Bytes& w : line.writes()) {
                EXPECT_LE(w.size(), 5u);
                answer.insert(answer.end(), w.begin(), w.end());
            }
            EXPECT_TRUE(answer.empty() ||
                        std::find(answers.begin(), answers.end(), answer) != answers.end())
                << ::testing::PrintToString(answer);
        }
    }
}

TEST(ZorlanUSBAnalogTouch, AFailedWriteIsLoggedAndTheRestOfTheAnswerDropped)
{
    Controller ctl;
    const int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    tp::sim::usb::SimulatedPcPort port;
    for (int dataFd : {readOnly, -1}) {
        int fds[2] = {port.hostAnswerFd(), dataFd};
        const struct {
            LECB request;
            const char* line;
            const char* level;
        } cases[] = {
            {packet(0x40, 0, {0x0A, 0x00, 'E', 0x00}), "[EZScreen/DWAV] Failed to respond to TP",
             "WARN"},
            {packet(0x40, 0, {0x0A, 0x00, 'A', 0x00}), "[EZScreen/DWAV] Failed to respond to TP",
             "WARN"},
            {packet(0x40, 9, {0x0A, 0x00, 'A', 0x00}), "[EZScreen/DWAV] Failed to respond to TP1",
             "ERROR"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "descriptor " << dataFd << ", " << c.line);
            LogCapture log;
            LECB request = c.request;
            EXPECT_EQ(ctl.handler->local_handler(&request, fds, 0), 0);
            size_t failures = 0;
            for (const std::string& m : log.messages())
                failures += m.find("Failed to respond to TP") != std::string::npos;
            EXPECT_EQ(failures, 1u) << "one line: the answer is dropped, not retried";
            EXPECT_EQ(log.count(c.line), 1u);
            EXPECT_EQ(log.levelOf(c.line), c.level);
        }
    }
    close(readOnly);
}

TEST(ZorlanUSBAnalogTouch, TouchhostPlaysTheStrokeAndAnswersThePc)
{
    const usb_testing::TouchhostRun run({"--emulate", "--pc", kName});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> requests;
    std::string data;
    for (const std::string& line : run.pc) {
        if (line.rfind("pc data ", 0) == 0)
            data += line.substr(8);
        else
            requests.push_back(line);
    }
    // The lone touch byte releases the touch where it was; the unmarked byte is no report.
    EXPECT_EQ(run.touches,
              (std::vector<std::string>{"down 416 656", "down 448 688", "up 448 688"}));
    // Every request went on to the controller; the answers came on the data descriptor: A, D,
    // E, F, nothing for C and B, and the diagnostic for the packet under request code 1.
    const std::vector<std::string> protocol = {
        "pc 40 00 0000 0000 0004 -> ack (device)", "pc 40 00 0000 0000 0004 -> ack (device)",
        "pc 40 00 0000 0000 0004 -> ack (device)", "pc 40 00 0000 0000 0004 -> ack (device)",
        "pc 40 00 0000 0000 0004 -> ack (device)", "pc 40 00 0000 0000 0004 -> ack (device)",
        "pc 40 01 0000 0000 0004 -> ack (device)", "pc 21 0a 0000 0000 0000 -> ack (device)",
    };
    ASSERT_GE(requests.size(), protocol.size()) << run.out;
    EXPECT_EQ(std::vector<std::string>(requests.end() - protocol.size(), requests.end()), protocol)
        << run.out;
    EXPECT_EQ(data,
              "0a0141"
              "0a0544322e3142"
              "0a084551565432303132"
              "0a084651565432303132"
              "0a0141")
        << run.out;
}

}  // namespace
