// The PC on a pass-through port: the scripts it plays, and what it prints of the requests it
// sends and the answers it gets.

#include <gtest/gtest.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "sim/usb/EmulatedPc.h"

namespace {

using tp::sim::usb::Bytes;
using tp::sim::usb::EmulatedPc;
using tp::sim::usb::parsePcScript;
using tp::sim::usb::PcRequest;

TEST(PcScript, ReadsOneRequestALinePastCommentsAndBlanks)
{
    // Fields may be shorter than their width ('0', '4') and mixed case, and a line may end in
    // '\r'. Comment and blank lines count as lines but give no request.
    const char script[] =
        "# enumerate again, then the vendor requests\n"
        "\n"
        "80 06 0100 0000 0012\n"
        "  c0 01 0 0 4   # vendor IN\r\n"
        "40 02 1 2 0003 aa BB 0c\n"
        "40 03 0000 0000 0010 01\n";
    // Starts with two entries, so the size check shows that parsePcScript clears what was there.
    std::vector<PcRequest> requests(2);  // stale entries must go
    std::string error;
    ASSERT_TRUE(parsePcScript(script, requests, &error)) << error;
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].setup.bmRequestType, 0x80);
    EXPECT_EQ(requests[0].setup.wValue, 0x0100);
    EXPECT_EQ(requests[0].setup.wLength, 0x12);
    EXPECT_EQ(requests[1].setup.bRequest, 0x01);
    EXPECT_EQ(requests[1].setup.wLength, 4);
    const PcRequest& out = requests[2];
    EXPECT_EQ(out.setup.bmRequestType, 0x40);
    EXPECT_EQ(out.setup.wValue, 1);
    EXPECT_EQ(out.setup.wIndex, 2);
    EXPECT_EQ(out.data, (Bytes{0xAA, 0xBB, 0x0C}));
    EXPECT_EQ(requests[3].data, Bytes{0x01}) << "fewer data bytes than wLength: the rest are 0";

    // A script of only comments succeeds and leaves the list empty.
    EXPECT_TRUE(parsePcScript("# nothing to send\n", requests, &error));
    EXPECT_TRUE(requests.empty());
}

TEST(PcScript, AMalformedLineIsNamedByItsNumber)
{
    std::string kilobyte;
    // 1025 data bytes, one more than a request block holds. wLength is ffff, so the block size
    // check is what refuses it.
    for (int i = 0; i < 1025; ++i)
        kilobyte += " 00";
    const struct {
        std::string line;
        const char* why;
    } cases[] = {
        {"80 06 0100 0000", "expected 'bmRequestType bRequest wValue wIndex wLength [data...]'"},
        {"800 06 0100 0000 0012", "'800' is not a hex field of at most 2 digits"},
        {"80 06 10000 0000 0012", "'10000' is not a hex field of at most 4 digits"},
        {"80 g6 0100 0000 0012", "'g6' is not a hex field"},
        {"-1 06 0100 0000 0012", "'-1' is not a hex field"},
        {"40 02 0000 0000 0002 aa 1ff", "'1ff' is not a hex byte"},
        {"40 02 0000 0000 0002 aa bb cc", "3 data bytes, more than wLength 0002"},
        {"c0 02 0000 0000 0002 aa", "an IN request carries no data"},
        {"40 02 0000 0000 ffff" + kilobyte, "more data than a request block holds (1024 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        std::vector<PcRequest> requests;
        std::string error;
        EXPECT_FALSE(parsePcScript("# head\n80 06 0100 0000 0012\n" + c.line + "\n21 0a 0 0 0\n",
                                   requests, &error));
        // rfind with position 0 returns 0 only when error starts with the prefix.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// The host's side in small: descriptors of one HID interface, SET_IDLE taken by the device,
// every other request stalled; it tells the PC who answered once the answer went out.
class Host {
public:
    // The thread starts at once; port and pc must outlive this object.
    Host(tp::sim::usb::SimulatedPcPort& port, EmulatedPc& pc) : m_port(port), m_pc(pc)
    {
        m_thread = std::thread([this] { run(); });
    }
    // disconnect makes the read in run see end of data, which ends the loop so join returns.
    ~Host()
    {
        m_port.disconnect();
        m_thread.join();
    }

    static const Bytes& configuration()
    {
        // A 34-byte configuration: total length 34 at offset 2, interface 0 at offset 9, and a HID
        // descriptor at 18 whose report length at offset 25 is 3, then an endpoint descriptor.
        // enumerate's walk reads these.
        static const Bytes c = {9, 2, 34,   0,    1, 1, 0, 0xA0, 50, 9, 4, 0, 0,    1, 3, 0, 0,
                                0, 9, 0x21, 0x11, 1, 0, 1, 0x22, 3,  0, 7, 5, 0x81, 3, 8, 0, 1};
        return c;
    }

private:
    void run()
    {
        LECB r;
        // Each read on the seqpacket socket gives one whole block. Anything but a full block,
        // including the 0 after disconnect, ends the loop.
        while (::read(m_port.hostAnswerFd(), &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
            Bytes reply;
            const char* who = "host";
            bool ack = true;
            // The descriptor type is in wValue's high byte: 0x01 device, 0x02 configuration, 0x22
            // report descriptor, here for interface 0 only.
            if (r.bRequest == 6 && r.wValue == 0x0100)
                reply = Bytes(18, 0x12);
            else if (r.bRequest == 6 && r.wValue == 0x0200)
                reply = configuration();
            else if (r.bRequest == 6 && r.wValue == 0x2200 && r.wIndex == 0)
                reply = {0x05, 0x0D, 0xC0};
            else if (r.bmRequestType == 0x21 && r.bRequest == 0x0A)
                who = "device";
            else if (r.bmRequestType == 0x40 && r.bRequest == 0x77) {
                // The handler's answer also writes two bytes on the data descriptor, which the
                // PC's reader thread prints as a "pc data" line.
                who = "handler";
                const unsigned char data[] = {0xDA, 0x7A};
                EXPECT_EQ(::write(m_port.hostDataFd(), data, sizeof data), 2);
            } else
                ack = false;
            r.requestStatus = ack ? LECB_STATUS_ACK : LECB_STATUS_STALL;
            // The reply is cut to wLength: the nine-byte configuration request gets the first 9 of
            // 34 bytes.
            r.replyLength = static_cast<uint32_t>(std::min<size_t>(reply.size(), r.wLength));
            std::copy(reply.begin(), reply.begin() + r.replyLength, r.data);
            // The answer goes through the interposed ioctl before served is called.
            // EmulatedPc::request relies on this order: it waits for the name, then only briefly
            // for the answer.
            ioctl(m_port.hostAnswerFd(), LECB_ANSWER_IOCTL, &r);
            m_pc.served(who);
        }
    }

    tp::sim::usb::SimulatedPcPort& m_port;
    EmulatedPc& m_pc;
    std::thread m_thread;
};

class Lines {
public:
    EmulatedPc::Printer printer()
    {
        return [this](const std::string& l) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_lines.push_back(l);
        };
    }
    // The lines printed so far, once there are at least `n` (or a second went by).
    std::vector<std::string> take(size_t n)
    {
        // Polls every 10 ms, up to 100 times, then hands over whatever lines there are by moving
        // them out.
        for (int i = 0; i < 100; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_lines.size() >= n)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> lock(m_lock);
        return std::move(m_lines);
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// wValue and wIndex stay 0, as the expected lines show ("0000 0000").
PcRequest request(uint8_t type, uint8_t req, uint16_t length, Bytes data = {})
{
    PcRequest r;
    r.setup.bmRequestType = type;
    r.setup.bRequest = req;
    r.setup.wLength = length;
    r.data = data;
    return r;
}

TEST(EmulatedPc, EnumeratesAsAPcsHidDriverAndPrintsEachAnswer)
{
    tp::sim::usb::SimulatedPcPort port;
    Lines lines;
    EmulatedPc pc(port, lines.printer());
    Host host(port, pc);

    pc.enumerate();
    // The first 18 hex characters are the nine bytes returned for the wLength 9 request.
    const std::string config = tp::sim::usb::hex(Host::configuration().data(), 34);
    std::string device;
    for (int i = 0; i < 18; ++i)
        device += "12";
    EXPECT_EQ(lines.take(5),
              (std::vector<std::string>{
                  "pc 80 06 0100 0000 0012 -> ack " + device + " (host)",
                  "pc 80 06 0200 0000 0009 -> ack " + config.substr(0, 18) + " (host)",
                  "pc 80 06 0200 0000 0022 -> ack " + config + " (host)",
                  "pc 81 06 2200 0000 0003 -> ack 050dc0 (host)",
                  "pc 21 0a 0000 0000 0000 -> ack (device)",
              }));

    // reply starts non-empty to show that request clears it when the answer is a stall.
    Bytes reply = {1};
    // Nothing in Host answers 0x10, so it stalls, and request still returns true.
    EXPECT_TRUE(pc.request(request(0xC0, 0x10, 4), &reply));
    EXPECT_TRUE(reply.empty());
    EXPECT_TRUE(pc.request(request(0x40, 0x77, 1, {0x01})));
    pc.report(Bytes{0x01, 0x81}.data(), 2);
    std::vector<std::string> rest = lines.take(4);
    // The data line comes from the PC's reader thread, whenever the bytes arrive.
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{
                        "pc 40 77 0000 0000 0001 -> ack (handler)",
                        "pc c0 10 0000 0000 0004 -> stall (host)",
                        "pc data da7a",
                        "pc report 0181",
                    }));
}

TEST(EmulatedPc, ARequestNobodyAnswersIsSaidSo)
{
    tp::sim::usb::SimulatedPcPort port;
    Lines lines;
    EmulatedPc pc(port, lines.printer());
    // No Host runs, so nothing answers; the short time-out keeps the failing wait brief.
    pc.answerTimeoutMs = 20;
    // Without a served call the full 20 ms passes, then waitAnswer gets its own 20 ms before "no
    // answer".
    EXPECT_FALSE(pc.request(request(0x80, 6, 18)));
    port.disconnect();
    // After disconnect the send itself fails, so the line says "not sent" and no wait happens.
    EXPECT_FALSE(pc.request(request(0x80, 6, 18)));
    EXPECT_EQ(lines.take(2), (std::vector<std::string>{
                                 "pc 80 06 0000 0000 0012 -> no answer",
                                 "pc 80 06 0000 0000 0012 -> not sent",
                             }));
}

}  // namespace
