#pragma once
// The steps every USB touch handler shares, written once. A USB plug-in class derives from
// ZorlanUSBTouchHandler alone, so these are plain functions over the members a handler hands
// them; they are compiled into each plug-in and need nothing from the host beyond the contract.
//
//   MyUsbHandler::MyUsbHandler(const char* name) : ZorlanUSBTouchHandler(name)
//   {
//       usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
//   }
//   bool MyUsbHandler::InitTouchHandler(DeviceInfoPtr& device)
//   {
//       if (!usb::bind(device, m_device, m_device_id, m_device_ep, kTag))
//           return false;
//       m_reportSize = m_device->touch_report_size();
//       ...
//   }
//
// The reader loop built from these steps is ReaderLoop.h.

#include <stdint.h>

#include <boost/shared_ptr.hpp>

#include "contract/DeviceInfoPtr.h"
#include "contract/LECB.h"

class InputHandler;

namespace usb {

// The framework bookkeeping a USB constructor starts from: the calibration-layer flag set,
// the three flags, the two counters and the last read length cleared.
void constructorDefaults(unsigned char& calibrationFlag, uint8_t (&flags)[3],
                         int32_t (&counters)[2], int32_t& readLen);

// The first binding steps: keep `device` in `bound` and take the device id and the touch
// endpoint from it. A null device, or one without a port record, is refused (false, with a
// level-3 line under `tag`) and nothing is changed: every later step relies on the port record.
bool bind(const DeviceInfoPtr& device, DeviceInfoPtr& bound, int32_t& deviceId, int32_t& endpoint,
          const char* tag);

enum class Read {
    Report,  // readLen bytes of one report are in the packet
    Retry,   // nothing came within the device's time-out (ETIMEDOUT): read again
    Failed,  // any other result: the reader loop ends
};

// One read of a report into `packet`: at most `reportSize` bytes and never more than the
// packet holds (`capacity`). `readLen` takes the result of the read.
Read readReport(int fd, unsigned char* packet, uint32_t reportSize, int capacity, int32_t& readLen);

// "[<tag>] Read data  exitted w/ error", level 3, once, when a reader loop ends.
void logReadFailure(const char* tag, int32_t readLen);

// A new copy of the report becomes `lastReport`, which frees the previous copy. Returns the
// copy, or null (nothing changed) for an empty report or when memory is exhausted.
unsigned char* keepCopy(boost::shared_ptr<unsigned char[]>& lastReport, const unsigned char* packet,
                        int32_t length);

// Posts the report for the PC: a new copy becomes `lastReport` (which frees the previous
// copy) and a ZorlanUSBEvent of it goes to `handler`'s postEvent, which owns the event.
void forward(InputHandler& handler, boost::shared_ptr<unsigned char[]>& lastReport,
             const unsigned char* packet, int32_t length, int32_t deviceId, int32_t endpoint);

// True for a GET_DESCRIPTOR of the HID report descriptor: bRequest 6 and 0x22 in the high
// byte of wValue, whatever bmRequestType and the descriptor index hold.
bool asksReportDescriptor(const LECB* request);

// The report-descriptor watch of local_handler: when the PC on `port` fetches the report
// descriptor, that port's driver counts as ready (ready[port] = 1) and "<signature> setting
// touch driver ready on phub(<port>)" is logged at level 0. A port outside 0-3 is logged and
// changes no flag. Always 0: the host still answers the request.
template <class Flag>
int watchReportDescriptor(const LECB* request, int port, Flag (&ready)[4], const char* signature);

// A flag shared with the host's other threads (a port's ready flag, thin pass-through): one
// byte, read and written whole, as a relaxed atomic access. Nothing else is published through
// it, so no ordering is needed; the access itself must not race.
template <class Flag>
Flag loadFlag(const Flag& flag)
{
    return __atomic_load_n(&flag, __ATOMIC_RELAXED);
}
template <class Flag>
void storeFlag(Flag& flag, Flag value)
{
    __atomic_store_n(&flag, value, __ATOMIC_RELAXED);
}

// A port's ready flag as deviceReady returns it: false for a port outside 0-3.
template <class Flag>
bool portReady(const Flag (&ready)[4], int port)
{
    return port >= 0 && port < 4 && loadFlag(ready[port]);
}

// Completes the PC's request with the answer in `request` (status, reply length, data):
// ioctl LECB_ANSWER_IOCTL on the port's first descriptor. Returns 1 (answered), or 0 when
// there is no descriptor to answer on.
int answer(LECB* request, const int* fds, uint32_t status, uint32_t replyLength);

// --- implementation of the template ---
bool watchReady(const LECB* request, int port, const char* signature);

template <class Flag>
int watchReportDescriptor(const LECB* request, int port, Flag (&ready)[4], const char* signature)
{
    if (watchReady(request, port, signature))
        storeFlag(ready[port], Flag(1));
    return 0;
}

}  // namespace usb
