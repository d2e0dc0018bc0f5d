#include "usb/ZorlanSmartPodiumHandler/ZorlanSmartPodiumHandler.h"

#include "usb/SmartHidCommon/SmartHid.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

const smart::Model& kModel = smart::kSmartPodium;

void diag(const char* text) { Logger::Instance()->DiagnosticString(oidInput, 0, "%s", text); }

}  // namespace

ZorlanSmartPodiumHandler::ZorlanSmartPodiumHandler(const char* name)
    : ZorlanUSBTouchHandler(name), m_penMode(0)
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
    for (bool& ready : m_deviceReady)
        ready = false;
    m_thinPassthru = false;  // raw reports go to the PC from the start
    diag("ZorlanSmartHandler constructor called");
}

ZorlanSmartPodiumHandler::~ZorlanSmartPodiumHandler()
{
    diag("destructor called");
    timerStop(TOUCH_TIMER);
}

bool ZorlanSmartPodiumHandler::InitTouchHandler(DeviceInfoPtr& device)
{
    if (!smart::bind(kModel, device, m_device, m_device_id, m_device_ep, m_reportSize))
        return false;
    if (!usb::loadFlag(m_penMode))
        setPenMode();
    return true;
}

void ZorlanSmartPodiumHandler::setPenMode()
{
    smart::sendPenMode(kModel, *m_device);
    usb::storeFlag(m_penMode, uint8_t(1));
}

int ZorlanSmartPodiumHandler::readData()
{
    // Reports are read into the handover's buffer: the faked release may be writing the
    // packet meanwhile.
    const usb::Reader reader{
        *this,        m_fd,      m_handover.buffer(), static_cast<int>(m_handover.capacity()),
        m_reportSize, m_readLen, m_lastReport,        m_device_id,
        m_device_ep};
    return smart::readReports(kModel, reader, m_thinPassthru, [this](int32_t length) {
        m_handover.decode(m_packet, static_cast<size_t>(length), [this] { processData(); });
    });
}

bool ZorlanSmartPodiumHandler::isTouchDown(const unsigned char* packet)
{
    if (isTimerRunning(TOUCH_TIMER))
        timerStop(TOUCH_TIMER);
    const bool down = smart::touchDown(kModel, packet);
    if (down)
        timerStart(TOUCH_TIMER_MS, false, TOUCH_TIMER);
    return down;
}

void ZorlanSmartPodiumHandler::timerDone(int timer)
{
    diag("timerDone spoof release");
    if (timer != TOUCH_TIMER)
        return;
    m_handover.fake([this] {
        // A touch report decoded after the timer ran out started it again: the touch goes on.
        if (isTimerRunning(TOUCH_TIMER))
            return;
        smart::fakeRelease(kModel.layout, m_packet, RELEASE_BYTES);
        processData();
    });
}

GfPoint ZorlanSmartPodiumHandler::extractPosition(const unsigned char* packet)
{
    return smart::position(kModel, packet);
}

int ZorlanSmartPodiumHandler::local_handler(LECB* request, int* /*fds*/, int port)
{
    diag("local_handler ----------------------------");
    return usb::watchReportDescriptor(request, port, m_deviceReady, kModel.localHandlerSignature);
}

int ZorlanSmartPodiumHandler::passthru_handler(LECB* request, int* fds, unsigned char* /*buffer*/)
{
    diag("passthru_handler");
    return smart::interceptSetReport(request, fds, usb::loadFlag(m_penMode));
}

TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(ZorlanSmartPodiumHandler, smart::logCreation(kModel))
