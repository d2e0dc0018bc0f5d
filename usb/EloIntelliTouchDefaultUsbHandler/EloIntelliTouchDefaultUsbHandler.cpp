/*
 * Drives an Elo IntelliTouch USB controller through the shared USB handler steps. InitTouchHandler
 * binds the device and sets a fixed report size with a zeroed last-report buffer; this must run
 * before readData, which hands the handler's fields to usb::readReports. For each report,
 * readData's gate logs it and decides from the input manager whether to forward it, and a
 * full-length report is then passed to processData. isTouchDown and extractPosition decode packets
 * through the intellitouch helpers. The readiness macro at the end is given m_driverReady, the
 * per-port flags the constructor zeroes.
 */
#include "usb/EloIntelliTouchDefaultUsbHandler/EloIntelliTouchDefaultUsbHandler.h"

#include "contract/PHALKeeper.h"
#include "usb/EloIntelliTouchDefaultUsbHandler/IntelliTouchReport.h"
#include "usb/UsbCommon/ReaderLoop.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {
constexpr const char* kTag = "EloIntelliTouchDefaultUsbHandler";
}

EloIntelliTouchDefaultUsbHandler::EloIntelliTouchDefaultUsbHandler(const char* name)
    : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
}

EloIntelliTouchDefaultUsbHandler::~EloIntelliTouchDefaultUsbHandler() = default;

bool EloIntelliTouchDefaultUsbHandler::InitTouchHandler(DeviceInfoPtr& device)
{
    if (!usb::bind(device, m_device, m_device_id, m_device_ep, kTag))
        return false;
    // The layout is fixed: the device's own report size is not asked.
    m_reportSize = intellitouch::kReportSize;
    // The trailing () zero-fills the buffer, so the first comparison with a "last report" sees all
    // zeros rather than indeterminate bytes.
    m_lastReport.reset(new unsigned char[intellitouch::kReportSize]());
    return true;
}

int EloIntelliTouchDefaultUsbHandler::readData()
{
    // Every field here is the handler's own, so the reader loop and processData work on the same
    // packet, length and last-report buffer.
    const usb::Reader reader{*this,     m_fd,         m_packet,    packetCapacity(), m_reportSize,
                             m_readLen, m_lastReport, m_device_id, m_device_ep};
    // Every report is logged before anything else happens to it, then forwarded while the
    // input manager asks for it.
    const auto gate = [this] {
        const unsigned char* r = m_packet;
        Logger::Instance()->DiagnosticString(
            oidInput, 0, "[%s] Report(%d): %02x %02x %02x %02x %02x %02x %02x", kTag, m_readLen,
            r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
        return usb::forwardIf(PHALKeeper::Instance()->getInputManager()->getForwardReports());
    };
    return usb::readReports(reader, kTag, gate, [this] {
        // A short report would be decoded from what an earlier one left in the packet.
        if (static_cast<uint32_t>(m_readLen) >= intellitouch::kReportSize)
            processData();
    });
}

bool EloIntelliTouchDefaultUsbHandler::isTouchDown(const unsigned char* packet)
{
    // A null packet counts as not touching rather than being dereferenced.
    return packet && intellitouch::touching(packet);
}

GfPoint EloIntelliTouchDefaultUsbHandler::extractPosition(const unsigned char* packet)
{
    // With no packet there is nothing to decode, so the default point is returned and nothing is
    // logged.
    if (!packet)
        return GfPoint();
    const int x = intellitouch::x(packet), y = intellitouch::y(packet);
    Logger::Instance()->DiagnosticString(
        oidInput, 0, "%s x_pos[%d], y_pos[%d], touch[%s], press[%d]",
        "virtual GfPoint EloIntelliTouchDefaultUsbHandler::extractPosition(const unsigned char*)",
        x, y, intellitouch::touching(packet) ? "down" : "up", intellitouch::pressure(packet));
    return GfPoint(x, y);
}

TP_USB_READY_ON_REPORT_DESCRIPTOR(EloIntelliTouchDefaultUsbHandler, m_driverReady)

TP_EXPORT_USB_TOUCH_HANDLER(EloIntelliTouchDefaultUsbHandler,
                            "[%s] Creating default USB/HID touch handler", kTag)
