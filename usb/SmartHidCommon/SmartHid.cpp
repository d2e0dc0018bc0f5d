/*
 * Helpers that SMART HID handlers call with a Model that describes one controller: its log tag,
 * whether it is verbose, which touch and position details it logs, and its report layout. They log
 * creation, bind a device and take its report size, send the pen-mode request, decode touch and
 * position through the layout, rewrite a packet into a release, swallow class SET_REPORT requests
 * while pen mode is on, and log read errors.
 */
#include "usb/SmartHidCommon/SmartHid.h"

#include <string.h>

#include "contract/ZorlanRawUSBDevice.h"
#include "util/Logger.h"

namespace smart {

void logCreation(const Model& m)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "[%s] Creating Smart/HIDish touch handler",
                                         m.tag);
}

bool bind(const Model& m, const DeviceInfoPtr& device, DeviceInfoPtr& bound, int32_t& deviceId,
          int32_t& endpoint, uint32_t& reportSize)
{
    // A failed bind leaves reportSize as it was and logs nothing here.
    if (!usb::bind(device, bound, deviceId, endpoint, m.tag))
        return false;
    reportSize = bound->touch_report_size();
    const char* format = "Initializing smart touch handler,dev ID %d ep %d, report size %d";
    if (m.verbose)
        Logger::Instance()->DiagnosticString(oidInput, 0, format, deviceId, endpoint,
                                             static_cast<int>(reportSize));
    else
        Logger::Instance()->DebugString(format, deviceId, endpoint, static_cast<int>(reportSize));
    return true;
}

void sendPenMode(const Model& m, ZorlanRawUSBDevice& device)
{
    if (m.verbose)
        Logger::Instance()->DiagnosticString(oidInput, 0, "setup Pen Mode");
    LECB request;
    memset(&request, 0, sizeof request);
    request.bmRequestType = kPenModeRequestType;
    request.bRequest = kSetReport;
    request.wValue = kPenModeValue;
    request.wIndex = 0;
    request.wLength = kPenModeLength;
    memcpy(request.data, kPenModeData, kPenModeLength);
    unsigned char reply[kPenModeLength] = {};
    device.Send_Setup(&request, reply);
}

bool touchDown(const Model& m, const unsigned char* report)
{
    if (!report)
        return false;
    const bool down = touching(m.layout, report);
    // The touch byte is logged only for touching reports, and only for models that ask for it.
    if (down && m.logsTouchByte)
        Logger::Instance()->DiagnosticString(oidInput, 1, "data[1] = %x", report[1]);
    return down;
}

GfPoint position(const Model& m, const unsigned char* report)
{
    if (!report)
        return GfPoint();
    const GfPoint p(x(m.layout, report), y(m.layout, report));
    if (m.logsPosition)
        Logger::Instance()->DiagnosticString(oidInput, 0, "[%s] raw touch input x=%x, y=%x", m.tag,
                                             p.x, p.y);
    return p;
}

void fakeRelease(const Layout& l, unsigned char* packet, size_t bytes)
{
    // Saves X and Y, fills the whole packet with 0x31, then puts the coordinates back so the
    // packet keeps its position. Each coordinate's width must fit the two bytes kept for it.
    const Coordinate coordinates[2] = {l.x, l.y};
    unsigned char kept[2][2] = {};
    for (int i = 0; i < 2; ++i)
        memcpy(kept[i], packet + coordinates[i].offset, coordinates[i].width);
    memset(packet, 0x31, bytes);
    for (int i = 0; i < 2; ++i)
        memcpy(packet + coordinates[i].offset, kept[i], coordinates[i].width);
}

int interceptSetReport(LECB* request, const int* fds, bool penMode)
{
    // Lets everything through with 0 unless pen mode is on and the request is a class SET_REPORT;
    // a standard request, or a class request with another bRequest, returns 0 untouched.
    if (!request || !penMode || (request->bmRequestType & LECB_TYPE_MASK) != LECB_TYPE_CLASS ||
        request->bRequest != kSetReport)
        return 0;
    Logger::Instance()->DebugString(" +++++++++++++++ Intercepted pen mode setting value = %x",
                                    request->wValue);
    // Answered here even when there is no port to answer on: the request must not reach the
    // controller.
    usb::answer(request, fds, LECB_STATUS_ACK, 0);
    // 1 tells the caller that the request was answered here with an ACK and no data.
    return 1;
}

void logReadErrno(const Model& m, int error)
{
    if (m.verbose)
        Logger::Instance()->DiagnosticString(oidInput, 0, "errno = %d", error);
}

}  // namespace smart
