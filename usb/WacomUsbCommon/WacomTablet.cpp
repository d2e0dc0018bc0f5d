/*
 * Sends pen-mode feature reports with pauses between them, marks a port ready when the report
 * descriptor is fetched, and answers class SET_REPORT requests itself while in pen mode.
 */
#include "usb/WacomUsbCommon/WacomTablet.h"

#include <string.h>
#include <sys/select.h>

namespace wacom {

void sendPenMode(ZorlanRawUSBDevice& device, const PenModeRequest& mode)
{
    LECB request;
    // Zeroing the block sends every data byte that is not set as 0, and memcpy copies at most the
    // five data bytes.
    memset(&request, 0, sizeof request);
    request.bmRequestType = kSetReportType;
    request.bRequest = kSetReport;
    request.wValue = mode.wValue;
    request.wIndex = kPenModeInterface;
    request.wLength = mode.wLength;
    memcpy(request.data, mode.data,
           mode.wLength < sizeof mode.data ? mode.wLength : sizeof mode.data);
    unsigned char reply[LECB_DATA_SIZE];
    device.Send_Setup(&request, reply);
}

void pause(int ms)
{
    if (ms <= 0)
        return;
    struct timeval wait;
    wait.tv_sec = ms / 1000;
    wait.tv_usec = (ms % 1000) * 1000;
    // A select with no descriptors only sleeps; for example, 1500 ms becomes 1 s and 500000 µs.
    select(0, nullptr, nullptr, nullptr, &wait);
}

int watchReportDescriptor(const LECB* request, int port, bool (&ready)[4])
{
    if (!usb::asksReportDescriptor(request))
        return 0;
    Logger::Instance()->DiagnosticString(oidInput, 1, "hello world QZ");
    if (port >= 0 && port < 4)
        usb::storeFlag(ready[port], true);
    return 0;
}

int interceptSetReport(LECB* request, const int* fds, bool inPenMode)
{
    if (!request || !inPenMode || (request->bmRequestType & LECB_TYPE_MASK) != LECB_TYPE_CLASS ||
        request->bRequest != kSetReport)
        return 0;
    Logger::Instance()->DiagnosticString(
        oidInput, 1, " +++++++++++++++ Intercepted pen mode setting value = %x", request->wValue);
    // Returns 1 when answered here, -1 when there is no descriptor to answer on, and 0 when the
    // request is left to the host.
    return usb::answer(request, fds, LECB_STATUS_ACK, 0) ? 1 : -1;
}

}  // namespace wacom
