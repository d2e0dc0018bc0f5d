/*
 * Turns IRTouch infrared frame reports into touches. Binding records the device's report size.
 * readData runs the shared report loop, which forwards each report or only keeps a copy of it,
 * then calls back here to decode it. processData asks isTouchDown, which goes by the status byte,
 * and extractPosition, which reads little-endian X and Y from the same packet. local_handler
 * answers no PC request itself and only watches for the report descriptor, setting the per-port
 * ready flags.
 */
#include "usb/ZorlanIRTouchHandler/ZorlanIRTouchHandler.h"

#include "usb/UsbCommon/ReaderLoop.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "usb/ZorlanIRTouchHandler/IRTouchReport.h"
#include "util/Logger.h"

namespace {
constexpr const char* kTag = "ZorlanIRTouchHandler";
}

ZorlanIRTouchHandler::ZorlanIRTouchHandler(const char* name) : ZorlanUSBTouchHandler(name)
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
    // Thin pass-through starts on, so no report is posted to the PC until something turns it off;
    // the copy of each report is still kept.
    m_thinPassthru = 1;
    for (bool& ready : m_deviceReady)
        ready = false;
    // The endpoint stays 0 until InitTouchHandler binds a device and fills it in.
    m_device_ep = 0;
}

ZorlanIRTouchHandler::~ZorlanIRTouchHandler() = default;

bool ZorlanIRTouchHandler::InitTouchHandler(DeviceInfoPtr& device)
{
    if (!usb::bind(device, m_device, m_device_id, m_device_ep, kTag))
        return false;
    m_reportSize = m_device->touch_report_size();
    return true;
}

int ZorlanIRTouchHandler::readData()
{
    // Reports of id 0 are still forwarded or kept, but only reports with a nonzero id and at least
    // six bytes read reach processData.
    const usb::Reader reader{*this,     m_fd,         m_packet,    packetCapacity(), m_reportSize,
                             m_readLen, m_lastReport, m_device_id, m_device_ep};
    // The copy is kept in thin pass-through mode too; only the posting depends on it.
    return usb::readReports(
        reader, kTag, [this] { return usb::forwardOrKeep(!usb::loadFlag(m_thinPassthru)); },
        [this] {
            // Too short a report would be decoded from what an earlier one left in the packet.
            if (irtouch::carriesTouch(m_packet) && m_readLen >= irtouch::kDecodedBytes)
                processData();
        });
}

bool ZorlanIRTouchHandler::isTouchDown(const unsigned char* packet)
{
    if (!packet)
        return false;
    switch (irtouch::status(packet)) {
    case irtouch::kTouching:
    case irtouch::kTouchingToo:
        return true;
    case irtouch::kReleased:
        return false;
    default:
        // Any other status is logged and counts as not touching; for example, status 0x80 logs
        // "unknown byte = 80" and gives no touch.
        Logger::Instance()->DiagnosticString(oidInput, 0, "unknown byte = %x",
                                             irtouch::status(packet));
        return false;
    }
}

GfPoint ZorlanIRTouchHandler::extractPosition(const unsigned char* packet)
{
    if (!packet)
        return GfPoint();
    // X and Y are each low byte plus high byte shifted left by 8; bytes 34 12 78 56 give x=0x1234,
    // y=0x5678.
    const int x = irtouch::x(packet), y = irtouch::y(packet);
    Logger::Instance()->DiagnosticString(oidInput, 0, "[%s] raw touch input x=%x, y=%x", kTag, x,
                                         y);
    return GfPoint(x, y);
}

int ZorlanIRTouchHandler::local_handler(LECB* request, int* /*fds*/, int port)
{
    return usb::watchReportDescriptor(
        request, port, m_deviceReady,
        "virtual int ZorlanIRTouchHandler::local_handler(LECB*, int*, int)");
}

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanIRTouchHandler, "[%s] Creating IRTouch touch handler", kTag)
