#include "usb/ZorlanSmartHandler/ZorlanSmartHandler.h"

#include "usb/SmartHidCommon/SmartHid.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"

namespace {
#if defined(ZORLAN_SMART_BUILD_A)
const smart::Model& kModel = smart::kSmartBuildA;
#elif defined(ZORLAN_SMART_BUILD_B)
const smart::Model& kModel = smart::kSmartBuildB;
#else
#error "ZorlanSmartHandler is built as build A (ZORLAN_SMART_BUILD_A) or B (ZORLAN_SMART_BUILD_B)"
#endif
}  // namespace

ZorlanSmartHandler::ZorlanSmartHandler(const char* name) : ZorlanUSBTouchHandler(name), m_penMode(0)
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
    for (bool& ready : m_deviceReady)
        ready = false;
    m_thinPassthru = false;  // raw reports go to the PC from the start
}

ZorlanSmartHandler::~ZorlanSmartHandler() = default;

bool ZorlanSmartHandler::InitTouchHandler(DeviceInfoPtr& device)
{
    if (!smart::bind(kModel, device, m_device, m_device_id, m_device_ep, m_reportSize))
        return false;
    if (!usb::loadFlag(m_penMode))
        setPenMode();
    return true;
}

void ZorlanSmartHandler::setPenMode()
{
    smart::sendPenMode(kModel, *m_device);
    usb::storeFlag(m_penMode, uint8_t(1));
}

int ZorlanSmartHandler::readData()
{
    const usb::Reader reader{*this,     m_fd,         m_packet,    packetCapacity(), m_reportSize,
                             m_readLen, m_lastReport, m_device_id, m_device_ep};
    return smart::readReports(kModel, reader, m_thinPassthru, [this](int32_t) { processData(); });
}

bool ZorlanSmartHandler::isTouchDown(const unsigned char* packet)
{
    return smart::touchDown(kModel, packet);
}

GfPoint ZorlanSmartHandler::extractPosition(const unsigned char* packet)
{
    return smart::position(kModel, packet);
}

int ZorlanSmartHandler::local_handler(LECB* request, int* /*fds*/, int port)
{
    return usb::watchReportDescriptor(request, port, m_deviceReady, kModel.localHandlerSignature);
}

int ZorlanSmartHandler::passthru_handler(LECB* request, int* fds, unsigned char* /*buffer*/)
{
    return smart::interceptSetReport(request, fds, usb::loadFlag(m_penMode));
}

TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(ZorlanSmartHandler, smart::logCreation(kModel))
