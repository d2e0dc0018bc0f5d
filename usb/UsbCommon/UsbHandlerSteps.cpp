/*
 * Implements the handler steps as plain functions: binding, one bounded read, keeping and
 * forwarding copies of reports, spotting report-descriptor requests, and answering a PC request
 * through ioctl. readReport fills the packet that keepCopy and forward then copy from, and forward
 * builds on keepCopy, so every forwarded report also becomes the last report.
 */
#include "usb/UsbCommon/UsbHandlerSteps.h"

#include <errno.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <new>

#include "contract/InputHandler.h"
#include "contract/ZorlanRawUSBDevice.h"
#include "contract/ZorlanUSBEvent.h"
#include "util/Logger.h"

namespace usb {

void constructorDefaults(unsigned char& calibrationFlag, uint8_t (&flags)[3],
                         int32_t (&counters)[2], int32_t& readLen)
{
    calibrationFlag = 1;
    flags[0] = flags[1] = flags[2] = 0;
    counters[0] = counters[1] = 0;
    readLen = 0;
}

bool bind(const DeviceInfoPtr& device, DeviceInfoPtr& bound, int32_t& deviceId, int32_t& endpoint,
          const char* tag)
{
    if (!device || !device->getDevicePort()) {
        Logger::Instance()->DiagnosticString(oidInput, 3, "[%s] no device port to bind to", tag);
        return false;
    }
    // Copying the pointer takes a reference to the new object and releases the old one.
    bound = device;
    deviceId = device->getDeviceId();
    endpoint = device->getDevicePort()->touch_ep;
    return true;
}

Read readReport(int fd, unsigned char* packet, uint32_t reportSize, int capacity, int32_t& readLen)
{
    // Example: a reportSize of 64 with a capacity of 10 reads 10 bytes, while a negative capacity
    // leaves the read uncapped.
    size_t want = reportSize;
    if (capacity >= 0 && want > static_cast<size_t>(capacity))
        want = static_cast<size_t>(capacity);
    const ssize_t n = read(fd, packet, want);
    readLen = static_cast<int32_t>(n);
    if (n > 0)
        return Read::Report;
    // A read of 0 bytes counts as Failed, not Retry; only -1 with ETIMEDOUT reads again.
    return n < 0 && errno == ETIMEDOUT ? Read::Retry : Read::Failed;
}

void logReadFailure(const char* tag, int32_t /*readLen: the line names no count*/)
{
    Logger::Instance()->DiagnosticString(oidInput, 3, "[%s] Read data  exitted w/ error", tag);
}

unsigned char* keepCopy(boost::shared_ptr<unsigned char[]>& lastReport, const unsigned char* packet,
                        int32_t length)
{
    if (length <= 0)
        return nullptr;
    unsigned char* copy = new (std::nothrow) unsigned char[length];
    if (!copy)
        return nullptr;
    memcpy(copy, packet, static_cast<size_t>(length));
    lastReport.reset(copy);  // the previous copy is freed here
    return copy;
}

void forward(InputHandler& handler, boost::shared_ptr<unsigned char[]>& lastReport,
             const unsigned char* packet, int32_t length, int32_t deviceId, int32_t endpoint)
{
    // Stops when no copy was made, so no event is posted for an empty report or when allocation
    // fails.
    unsigned char* copy = keepCopy(lastReport, packet, length);
    if (!copy)
        return;
    ZorlanUSBEvent* event = new (std::nothrow) ZorlanUSBEvent(
        Event::USB_REPORT, ZorlanUSBEvent::DEVICE_TOUCH, copy, static_cast<unsigned long>(length),
        deviceId, endpoint, ZorlanUSBEvent::ROUTE_TO_PC);
    if (event)
        handler.postEvent(event);
}

bool asksReportDescriptor(const LECB* request)
{
    // wValue >> 8 isolates the descriptor type; for example, 0x2200 yields 0x22.
    return request && request->bRequest == LECB_REQ_GET_DESCRIPTOR &&
           (request->wValue >> 8) == LECB_DESC_HID_REPORT;
}

bool watchReady(const LECB* request, int port, const char* signature)
{
    if (!asksReportDescriptor(request))
        return false;
    Logger::Instance()->DiagnosticString(oidInput, 0, "%s setting touch driver ready on phub(%d)",
                                         signature, port);
    // The line is logged before the range check, so a port outside 0-3 is still logged but returns
    // false.
    return port >= 0 && port < 4;
}

int answer(LECB* request, const int* fds, uint32_t status, uint32_t replyLength)
{
    // A null request, null fds or a negative first descriptor leaves the request untouched.
    if (!request || !fds || fds[0] < 0)
        return 0;
    request->requestStatus = status;
    const uint32_t most = LECB_DATA_SIZE;
    // The reply length is clamped to LECB_DATA_SIZE, and the ioctl result is not checked, so 1
    // only means the ioctl was issued.
    request->replyLength = replyLength > most ? most : replyLength;
    ioctl(fds[0], LECB_ANSWER_IOCTL, request);
    return 1;
}

}  // namespace usb
