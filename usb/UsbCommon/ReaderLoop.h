#pragma once
// The reader loop most USB handlers run, written once: read a report (a time-out reads again),
// let the handler's gate say what becomes of it (forwarded to the PC, only kept as the last
// report, or neither), then hand it to the handler's decoding; any other read result ends the
// loop with the one failure line and 0.
//
//   int MyUsbHandler::readData()
//   {
//       const usb::Reader reader{*this,       m_fd,         m_packet,    packetCapacity(),
//                                m_reportSize, m_readLen,   m_lastReport, m_device_id,
//                                m_device_ep};
//       return usb::readReports(reader, kTag,
//                               [this] { return usb::forwardIf(!usb::loadFlag(m_thinPassthru)); },
//                               [this] { processData(); });
//   }
//
// A loop that ends or retries otherwise (signals, failure counts, pauses, reads of a size of
// its own) stays the handler's own, built from the steps in UsbHandlerSteps.h.

#include <errno.h>
#include <stdint.h>

#include <boost/shared_ptr.hpp>

#include "usb/UsbCommon/UsbHandlerSteps.h"

class InputHandler;

namespace usb {

// The handler's members the loop works on. The references are read at every report, so the
// loop sees what a new binding sets while it runs.
struct Reader {
    InputHandler& handler;                           // posts the forwarded reports
    const int& fd;                                   // m_fd
    unsigned char* into;                             // where reports are read: m_packet, or a
                                                     // buffer the handler hands over from
    int capacity;                                    // bytes `into` holds
    const uint32_t& reportSize;                      // m_reportSize: the size of every read
    int32_t& readLen;                                // m_readLen: the result of every read
    boost::shared_ptr<unsigned char[]>& lastReport;  // m_lastReport
    const int32_t& deviceId;                         // m_device_id
    const int32_t& endpoint;                         // m_device_ep
};

// What becomes of a report before it is decoded.
enum class Pass {
    Forward,  // a new copy becomes the last report and goes to the PC (forward)
    Keep,     // a new copy becomes the last report only (keepCopy)
    Drop,     // neither
};

// The gate of most handlers: forwarded while `open`, else nothing.
inline Pass forwardIf(bool open) { return open ? Pass::Forward : Pass::Drop; }
// The gate of handlers that keep a copy of every report: forwarded while `open`, else kept.
inline Pass forwardOrKeep(bool open) { return open ? Pass::Forward : Pass::Keep; }

// Does with the report just read what `pass` says.
void pass(const Reader& reader, Pass pass);

// The loop. For each report: gate() returns its Pass, then decode() runs (it finds the report
// in `into` and its length in readLen). When a read fails other than by time-out,
// failed(errno) runs, then "[<tag>] Read data  exitted w/ error" is logged and 0 returned.
template <class Gate, class Decode, class Failed>
int readReports(const Reader& reader, const char* tag, Gate gate, Decode decode, Failed failed)
{
    for (;;) {
        switch (readReport(reader.fd, reader.into, reader.reportSize, reader.capacity,
                           reader.readLen)) {
        case Read::Retry:
            continue;
        case Read::Failed:
            failed(errno);
            logReadFailure(tag, reader.readLen);
            return 0;
        case Read::Report:
            break;
        }
        pass(reader, gate());
        decode();
    }
}

template <class Gate, class Decode>
int readReports(const Reader& reader, const char* tag, Gate gate, Decode decode)
{
    return readReports(reader, tag, gate, decode, [](int /*error*/) {});
}

}  // namespace usb
