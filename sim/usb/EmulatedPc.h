#pragma once
// The external PC on a pass-through port: enumerates the device the panel presents, as a PC's
// driver would, then plays further requests (a plug-in's PC protocol, or a script), and
// prints what it sees, one line each:
//
//   pc TT RR VVVV IIII LLLL -> ack [data hex] (handler|host|device)
//   pc TT RR VVVV IIII LLLL -> stall (handler|host|device)
//   pc data <hex>          bytes a handler wrote to the PC on the port's data descriptor
//   pc report <hex>        a report forwarded to the PC's interrupt endpoint
//
// A script has one request a line, all hex: bmRequestType bRequest wValue wIndex wLength
// [OUT data bytes...]; '#' starts a comment. An OUT request sends wLength bytes: those given,
// then zeros; an IN request carries none.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/usb/SimulatedUsb.h"

namespace tp {
namespace sim {
namespace usb {

struct PcRequest {
    Setup setup;
    Bytes data;  // the data stage of an OUT request
};

// Parses a script. False with "line N: why" in *error on a malformed line.
bool parsePcScript(const std::string& text, std::vector<PcRequest>& requests, std::string* error);

class EmulatedPc {
public:
    typedef std::function<void(const std::string& line)> Printer;

    EmulatedPc(SimulatedPcPort& port, Printer print);
    ~EmulatedPc();

    // Told by the host after each request: who answered it ("handler", "host", "device").
    void served(const char* answerer);

    // Sends one request, waits for its answer and prints its line. False when no answer came.
    // *reply: the data of an acknowledged IN request, else empty.
    bool request(const PcRequest& request, Bytes* reply = nullptr);
    // GET_DESCRIPTOR of the device, the configuration (its first nine bytes, then whole) and
    // the HID report descriptor of every HID interface, then SET_IDLE on each.
    void enumerate();
    // A report that reached the PC's interrupt endpoint.
    void report(const uint8_t* bytes, size_t length);

    int answerTimeoutMs = 3000;

private:
    void readData();

    SimulatedPcPort& m_port;
    Printer m_print;
    std::mutex m_lock;
    std::condition_variable m_servedChanged;
    std::vector<std::string> m_served;  // answerers not yet matched with their request
    std::thread m_dataReader;
    std::atomic<bool> m_stop{false};
};

std::string hex(const uint8_t* bytes, size_t length);

}  // namespace usb
}  // namespace sim
}  // namespace tp
