#include "usb/ZorlanSmartHandlerID250/ZorlanSmartHandlerID250.h"

#include "usb/SmartHidCommon/SmartHid.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"

namespace {
const smart::Model& kModel = smart::kSmartID250;
}  // namespace

ZorlanSmartHandlerID250::ZorlanSmartHandlerID250(const char* name)
    : ZorlanUSBTouchHandler(name), m_penMode(0)
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
    for (bool& ready : m_deviceReady)
        ready = false;
    m_thinPassthru = false;  // raw reports go to the PC from the start
}

ZorlanSmartHandlerID250::~ZorlanSmartHandlerID250() = default;

bool ZorlanSmartHandlerID250::InitTouchHandler(DeviceInfoPtr& device)
{
    if (!smart::bind(kModel, device, m_device, m_device_id, m_device_ep, m_reportSize))
        return false;
    if (!usb::loadFlag(m_penMode))
        setPenMode();
    return true;
}

void ZorlanSmartHandlerID250::setPenMode()
{
    smart::sendPenMode(kModel, *m_device);
    usb::storeFlag(m_penMode, uint8_t(1));
}

int ZorlanSmartHandlerID250::readData()
{
    const usb::Reader reader{*this,     m_fd,         m_packet,    packetCapacity(), m_reportSize,
                             m_readLen, m_lastReport, m_device_id, m_device_ep};
    return smart::readReports(kModel, reader, m_thinPassthru, [this](int32_t) { processData(); });
}

bool ZorlanSmartHandlerID250::isTouchDown(const unsigned char* packet)
{
    return smart::touchDown(kModel, packet);
}

GfPoint ZorlanSmartHandlerID250::extractPosition(const unsigned char* packet)
{
    return smart::position(kModel, packet);
}

int ZorlanSmartHandlerID250::local_handler(LECB* request, int* /*fds*/, int port)
{
    return usb::watchReportDescriptor(request, port, m_deviceReady, kModel.localHandlerSignature);
}

int ZorlanSmartHandlerID250::passthru_handler(LECB* request, int* fds, unsigned char* /*buffer*/)
{
    return smart::interceptSetReport(request, fds, usb::loadFlag(m_penMode));
}

TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(ZorlanSmartHandlerID250, smart::logCreation(kModel))
