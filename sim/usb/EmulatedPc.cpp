/*
 * Plays the PC's side of a pass-through port. parsePcScript turns script text into PcRequests, and
 * request sends each one as an LECB block through the SimulatedPcPort. request then pairs it with
 * the answerer name the host reports through served and with the answer from waitAnswer, and
 * prints one line for it. enumerate builds standard GET_DESCRIPTOR and SET_IDLE requests from the
 * configuration it reads back. A thread started by the constructor prints whatever arrives on the
 * port's data descriptor until the destructor sets m_stop and joins it. m_served, guarded by
 * m_lock and signalled by m_servedChanged, is the state shared between the host's thread calling
 * served and the thread calling request.
 */
#include "sim/usb/EmulatedPc.h"

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace tp {
namespace sim {
namespace usb {

namespace {

// Checks the characters itself before calling stoul, which would accept a leading sign or
// whitespace. With at most 4 digits the value fits the 16-bit fields: "ffff" gives 65535 and
// "10000" is refused.
bool hexField(const std::string& token, size_t digits, unsigned long& value)
{
    if (token.empty() || token.size() > digits ||
        token.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = std::stoul(token, nullptr, 16);
    return true;
}

// Little-endian 16-bit value at `at`: bytes 22 00 give 0x0022 = 34. It is 0 when both bytes are
// not inside b, and enumerate takes 0 as nothing more to fetch.
uint16_t le16(const Bytes& b, size_t at)
{
    return at + 1 < b.size() ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : 0;
}

}  // namespace

// Two lowercase hex digits per byte with no separator; the third char of `two` holds the
// terminator snprintf writes.
std::string hex(const uint8_t* bytes, size_t length)
{
    std::string out;
    char two[3];
    for (size_t i = 0; i < length; ++i) {
        snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

bool parsePcScript(const std::string& text, std::vector<PcRequest>& requests, std::string* error)
{
    requests.clear();
    std::istringstream lines(text);
    std::string line;
    // number counts every line, blank and comment ones included, so an error names the line as it
    // stands in the text.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Everything from the first '#' is dropped; a line without one stays whole, since find
        // gives npos. Splitting with >> also swallows a trailing '\r'.
        std::istringstream in(line.substr(0, line.find('#')));
        std::vector<std::string> fields;
        for (std::string f; in >> f;)
            fields.push_back(f);
        if (fields.empty())
            continue;
        auto fail = [&](const std::string& why) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (fields.size() < 5)
            return fail("expected 'bmRequestType bRequest wValue wIndex wLength [data...]'");
        unsigned long v[5];
        // Field widths: 2 hex digits for the two byte fields, 4 for the three 16-bit ones.
        const size_t digits[5] = {2, 2, 4, 4, 4};
        for (int i = 0; i < 5; ++i)
            if (!hexField(fields[i], digits[i], v[i]))
                return fail("'" + fields[i] + "' is not a hex field of at most " +
                            std::to_string(digits[i]) + " digits");
        PcRequest r;
        r.setup.bmRequestType = static_cast<uint8_t>(v[0]);
        r.setup.bRequest = static_cast<uint8_t>(v[1]);
        r.setup.wValue = static_cast<uint16_t>(v[2]);
        r.setup.wIndex = static_cast<uint16_t>(v[3]);
        r.setup.wLength = static_cast<uint16_t>(v[4]);
        for (size_t i = 5; i < fields.size(); ++i) {
            unsigned long b = 0;
            if (!hexField(fields[i], 2, b))
                return fail("'" + fields[i] + "' is not a hex byte");
            r.data.push_back(static_cast<uint8_t>(b));
        }
        if (r.data.size() > LECB_DATA_SIZE)
            return fail("more data than a request block holds (1024 bytes)");
        // Data that would not be sent is a mistake in the script, not something to drop.
        if (!r.data.empty() && (r.setup.bmRequestType & LECB_DIR_IN))
            return fail("an IN request carries no data");
        // Fewer bytes than wLength is allowed: request zeroes the block before copying, so the
        // rest of the data stage goes out as zeros.
        if (r.data.size() > r.setup.wLength)
            return fail(std::to_string(r.data.size()) + " data bytes, more than wLength " +
                        fields[4]);
        requests.push_back(r);
    }
    return true;
}

// The reader thread starts here, so the port's data descriptor must already exist. The port must
// outlive this object, since m_port is a reference.
EmulatedPc::EmulatedPc(SimulatedPcPort& port, Printer print)
    : m_port(port), m_print(std::move(print))
{
    m_dataReader = std::thread([this] { readData(); });
}

// The reader polls with a 20 ms time-out, so it sees m_stop within about that long and join does
// not hang on an idle descriptor.
EmulatedPc::~EmulatedPc()
{
    m_stop = true;
    if (m_dataReader.joinable())
        m_dataReader.join();
}

// Polls instead of blocking in read, so the stop flag is checked at least every 20 ms. A read of 0
// or an error ends the thread for good, as happens when the other end of the socket is closed.
void EmulatedPc::readData()
{
    while (!m_stop.load()) {
        pollfd p = {m_port.pcDataFd(), POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        uint8_t buffer[256];
        const ssize_t n = ::read(m_port.pcDataFd(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        m_print("pc data " + hex(buffer, static_cast<size_t>(n)));
    }
}

// A null answerer is recorded as "?". Names queue in arrival order and request takes the oldest,
// so each served call is matched with the request whose answer it follows.
void EmulatedPc::served(const char* answerer)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_served.push_back(answerer ? answerer : "?");
    }
    m_servedChanged.notify_all();
}

bool EmulatedPc::request(const PcRequest& r, Bytes* reply)
{
    if (reply)
        reply->clear();  // a stall or no answer returns no data
    // Zeroed, so unset fields and the bytes beyond r.data are 0; an OUT stage of wLength bytes
    // thus ends in zeros when fewer were given.
    LECB block;
    memset(&block, 0, sizeof block);
    block.bmRequestType = r.setup.bmRequestType;
    block.bRequest = r.setup.bRequest;
    block.wValue = r.setup.wValue;
    block.wIndex = r.setup.wIndex;
    block.wLength = r.setup.wLength;
    if (!r.data.empty())
        memcpy(block.data, r.data.data(), std::min<size_t>(r.data.size(), LECB_DATA_SIZE));

    // 48 bytes hold the fixed-width head: "pc 80 06 0100 0000 0012 ->" is 26 characters.
    char head[48];
    snprintf(head, sizeof head, "pc %02x %02x %04x %04x %04x ->", r.setup.bmRequestType,
             r.setup.bRequest, r.setup.wValue, r.setup.wIndex, r.setup.wLength);
    if (!m_port.sendRequest(block)) {
        m_print(std::string(head) + " not sent");
        return false;
    }
    // The host tells who answered once the answer went out; the answer itself comes through
    // the port driver. A handler may also take the request and answer nothing.
    std::string who;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Waits up to answerTimeoutMs for the host's served call. If it came, the answer is
        // already queued, so waitAnswer below gets only 50 ms; if not, waitAnswer gets the full
        // time-out, to catch an answer given without a served call.
        if (m_servedChanged.wait_for(lock, std::chrono::milliseconds(answerTimeoutMs),
                                     [this] { return !m_served.empty(); })) {
            who = m_served.front();
            m_served.erase(m_served.begin());
        }
    }
    LECB answer;
    if (!m_port.waitAnswer(answer, who.empty() ? answerTimeoutMs : 50)) {
        m_print(std::string(head) + " no answer" + (who.empty() ? "" : " (" + who + ")"));
        return false;
    }
    const std::string by = " (" + (who.empty() ? std::string("?") : who) + ")";
    // A stall still counts as an answer, so true is returned with the reply left empty.
    if (answer.requestStatus != LECB_STATUS_ACK) {
        m_print(std::string(head) + " stall" + by);
        return true;
    }
    // replyLength is capped at the block's data size; an OUT answer prints and returns no data,
    // whatever replyLength says.
    size_t length = std::min<size_t>(answer.replyLength, LECB_DATA_SIZE);
    if ((answer.bmRequestType & LECB_DIR_IN) == 0)
        length = 0;
    if (reply)
        reply->assign(answer.data, answer.data + length);
    m_print(std::string(head) + " ack" + (length ? " " + hex(answer.data, length) : "") + by);
    return true;
}

// Each step feeds the next. The first nine configuration bytes give the total length at offset 2
// (22 00 means 34), and the whole configuration is fetched only if longer than 9. A failed or
// stalled fetch leaves its Bytes empty, so the later steps do nothing.
void EmulatedPc::enumerate()
{
    auto get = [this](uint8_t type, uint8_t recipient, uint16_t value, uint16_t index,
                      uint16_t length, Bytes* reply) {
        PcRequest r;
        // 0x80 sets the IN direction bit, and the recipient is 0 for the device or 1 for an
        // interface. bRequest 6 is GET_DESCRIPTOR, with the descriptor type in wValue's high byte.
        r.setup.bmRequestType = static_cast<uint8_t>(0x80 | recipient);
        r.setup.bRequest = 6;
        r.setup.wValue = static_cast<uint16_t>(type << 8 | value);
        r.setup.wIndex = index;
        r.setup.wLength = length;
        return request(r, reply);
    };
    Bytes device, head, config;
    get(1, 0, 0, 0, 18, &device);
    get(2, 0, 0, 0, 9, &head);
    const uint16_t total = le16(head, 2);
    if (total > 9)
        get(2, 0, 0, 0, total, &config);
    // Every HID interface: its report descriptor, then SET_IDLE, as a PC's HID driver does.
    uint8_t interface = 0;
    // Walks the descriptors by their length byte. A length below 2 would not advance, so the walk
    // stops there; at + 1 < size keeps the type byte readable.
    for (size_t at = 0; at + 1 < config.size() && config[at] >= 2; at += config[at]) {
        // Type 4 is an interface descriptor; its number at offset 2 is kept for the HID
        // descriptors that follow it.
        if (config[at + 1] == 4 && at + 2 < config.size())
            interface = config[at + 2];
        // Type 0x21 is a HID descriptor. Its report descriptor length is the 16-bit value at
        // offset 7 (03 00 gives 3), fetched as type 0x22 from the interface.
        if (config[at + 1] == 0x21 && config[at] >= 9 && at + 8 < config.size()) {
            get(0x22, 1, 0, interface, le16(config, at + 7), nullptr);
            PcRequest idle;
            // 0x21 is a host-to-device class request to an interface, and 0x0A is SET_IDLE; it is
            // sent with wValue and wLength 0 and no data.
            idle.setup.bmRequestType = 0x21;
            idle.setup.bRequest = 0x0A;
            idle.setup.wIndex = interface;
            request(idle);
        }
    }
}

// Only prints: nothing is sent on the port.
void EmulatedPc::report(const uint8_t* bytes, size_t length)
{
    m_print("pc report " + hex(bytes, length));
}

}  // namespace usb
}  // namespace sim
}  // namespace tp
