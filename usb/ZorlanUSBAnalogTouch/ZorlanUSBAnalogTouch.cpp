#include "usb/ZorlanUSBAnalogTouch/ZorlanUSBAnalogTouch.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "usb/ZorlanUSBAnalogTouch/AnalogProtocol.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "EZScreen/DWAV";

Logger* logger() { return Logger::Instance(); }

// The PC's data descriptor, or -1 when the port has none.
int dataFd(const int* fds) { return fds ? fds[1] : -1; }

// Writes a response to the PC in pieces of at most five bytes, each piece starting where the
// write before it stopped. After a failed write the rest of the response is dropped: the PC
// asks again when it gets no answer, and a port that refuses one write would refuse the next.
void respond(const int* fds, const analog::Response& response)
{
    const int fd = dataFd(fds);
    size_t sent = 0;
    while (sent < response.length) {
        size_t piece = response.length - sent;
        if (piece > analog::kWritePiece)
            piece = analog::kWritePiece;
        const ssize_t n = fd >= 0 ? write(fd, response.bytes + sent, piece) : -1;
        if (n <= 0) {
            logger()->DiagnosticString(oidInput, 2, "[%s] Failed to respond to TP", kTag);
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

ZorlanUSBAnalogTouch::ZorlanUSBAnalogTouch(const char* name) : ZorlanUSBTouchHandler(name)
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
}

ZorlanUSBAnalogTouch::~ZorlanUSBAnalogTouch() = default;

bool ZorlanUSBAnalogTouch::InitTouchHandler(DeviceInfoPtr& device)
{
    if (!usb::bind(device, m_device, m_device_id, m_device_ep, kTag))
        return false;
    m_reportSize = m_device->touch_report_size();
    for (bool& ready : m_deviceReady)
        usb::storeFlag(ready, true);
    logger()->DebugString("[%s] ready", kTag);
    return true;
}

int ZorlanUSBAnalogTouch::readData()
{
    for (;;) {
        // Into a buffer of its own: what is not a report leaves the last one in the packet, so
        // that a lone touch byte is released where the touch was.
        unsigned char report[analog::kReadBytes];
        const ssize_t n = read(m_fd, report, sizeof report);
        m_readLen = static_cast<int32_t>(n);
        if (n > 0) {
            if (!analog::isReport(report))
                continue;
            if (n == 1 && report[0] == analog::kLoneTouch)
                report[0] = analog::kRelease;
            memcpy(m_packet, report, static_cast<size_t>(n));
            logger()->DebugString("[%s] read %d of max %d bytes", kTag, m_readLen,
                                  static_cast<int>(m_reportSize));
            processData();
            continue;
        }
        if (n == -1 && errno != ETIMEDOUT) {
            // This handler's line has one space where the others have two.
            Logger::Instance()->DiagnosticString(oidInput, 3, "[%s] Read data exitted w/ error",
                                                 kTag);
            return 0;
        }
        // A time-out, or an empty read: read again.
    }
}

bool ZorlanUSBAnalogTouch::isTouchDown(const unsigned char* packet)
{
    return packet && analog::touching(packet);
}

GfPoint ZorlanUSBAnalogTouch::extractPosition(const unsigned char* packet)
{
    if (!packet)
        return GfPoint(0, 0);
    const int x = analog::x(packet), y = analog::y(packet);
    logger()->DiagnosticString(oidInput, 0, "raw touch input x=%x, y=%x", x, y);
    return GfPoint(x, y);
}

int ZorlanUSBAnalogTouch::local_handler(LECB* request, int* fds, int /*port*/)
{
    if (!request || !(request->bmRequestType & analog::kVendorBit))
        return 0;
    // The packet as far as the PC sent it, cut to the buffer; what it did not send reads 0.
    unsigned char packet[analog::kRequestBytes] = {};
    size_t length = request->wLength;
    if (length > sizeof packet)
        length = sizeof packet;
    memcpy(packet, request->data, length);

    if (request->bRequest != analog::kPacketRequest || packet[0] != analog::kPacketStart) {
        logger()->DiagnosticString(oidInput, 2, "[%s] invalid request from TP, read %x, %x", kTag,
                                   request->replyLength, request->requestWord);
        DebugUsbPkt(request);
        const analog::Response diag = analog::diagnosticResponse();
        const int fd = dataFd(fds);
        if (fd < 0 || write(fd, diag.bytes, diag.length) != static_cast<ssize_t>(diag.length))
            logger()->DiagnosticString(oidInput, 3, "[%s] Failed to respond to TP1", kTag);
        return 0;
    }

    const uint8_t command = packet[2];
    switch (command) {
    case analog::kDiagnostic:
        logger()->DiagnosticString(oidInput, 0, "[%s] Diag packet decoded", kTag);
        respond(fds, analog::diagnosticResponse());
        break;
    case analog::kUnknown43:
        logger()->DebugString("Unknown 43");
        break;
    case analog::kFirmware:
        logger()->DiagnosticString(oidInput, 0, "[%s] FW request decoded", kTag);
        respond(fds, analog::firmwareResponse());
        break;
    case analog::kTypeE:
    case analog::kTypeF:
        logger()->DiagnosticString(oidInput, 0, "[%s] Controller type request decoded, %x", kTag,
                                   command);
        respond(fds, analog::controllerTypeResponse(command));
        break;
    default:
        logger()->DiagnosticString(oidInput, 3, "[%s] Undoc'd command requested: %x(%c)", kTag,
                                   command, command);
        DebugUsbPkt(request);
        break;
    }
    return 0;
}

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanUSBAnalogTouch, "[%s] Creating USB touch handler", kTag)
