/*
 * Handles the SMART podium model through the shared smart steps and adds a touch timer that fakes
 * a release when touching reports stop. isTouchDown restarts the timer on each touching report.
 * When the timer runs out, timerDone writes a release into the packet and decodes it. Reports are
 * read into m_handover's buffer, not the packet. Both the reader's decode and the faked release go
 * through m_handover, so both reach the packet through the same object.
 */
#include "usb/ZorlanSmartPodiumHandler/ZorlanSmartPodiumHandler.h"

#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

const smart::Model& kModel = smart::kSmartPodium;

void diag(const char* text) { Logger::Instance()->DiagnosticString(oidInput, 0, "%s", text); }

}  // namespace

ZorlanSmartPodiumHandler::ZorlanSmartPodiumHandler(const char* name)
    : ZorlanUSBTouchHandler(name), m_penMode(0)
{
    Steps::construct(*this);
    diag("ZorlanSmartHandler constructor called");
}

ZorlanSmartPodiumHandler::~ZorlanSmartPodiumHandler()
{
    diag("destructor called");
    // Stopping the timer here keeps it from running out after the handler is gone.
    timerStop(TOUCH_TIMER);
}

bool ZorlanSmartPodiumHandler::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, kModel, device);
}

void ZorlanSmartPodiumHandler::setPenMode() { Steps::setPenMode(*this, kModel); }

int ZorlanSmartPodiumHandler::readData()
{
    // Reports are read into the handover's buffer: the faked release may be writing the
    // packet meanwhile.
    return Steps::readData(*this, kModel, m_handover.buffer(),
                           static_cast<int>(m_handover.capacity()), [this](int32_t length) {
                               m_handover.decode(m_packet, static_cast<size_t>(length),
                                                 [this] { processData(); });
                           });
}

bool ZorlanSmartPodiumHandler::isTouchDown(const unsigned char* packet)
{
    // Every decoded report stops the timer, and only a touching one starts it again. A real
    // release therefore cancels the pending fake one, while a run of touches keeps pushing it
    // TOUCH_TIMER_MS further ahead.
    if (isTimerRunning(TOUCH_TIMER))
        timerStop(TOUCH_TIMER);
    const bool down = smart::touchDown(kModel, packet);
    if (down)
        timerStart(TOUCH_TIMER_MS, false, TOUCH_TIMER);
    return down;
}

void ZorlanSmartPodiumHandler::timerDone(int timer)
{
    // The line is logged before the timer id is checked, so it appears for any timer.
    diag("timerDone spoof release");
    if (timer != TOUCH_TIMER)
        return;
    m_handover.fake([this] {
        // A touch report decoded after the timer ran out started it again: the touch goes on.
        if (isTimerRunning(TOUCH_TIMER))
            return;
        // The model's layout rewrites RELEASE_BYTES bytes of the packet as a release, which
        // processData then decodes like a report that was read.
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
    return Steps::watch(*this, kModel, request, port);
}

int ZorlanSmartPodiumHandler::passthru_handler(LECB* request, int* fds, unsigned char* /*buffer*/)
{
    diag("passthru_handler");
    return Steps::passthru(*this, request, fds);
}

TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(ZorlanSmartPodiumHandler, smart::logCreation(kModel))
