#include "serial/MicroTouchCommon/MicroTouchAsciiHandler.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "serial/MicroTouchCommon/MicroTouchIdentity.h"
#include "serial/SerialLine/SerialLine.h"
#include "util/Logger.h"

namespace microtouch {

namespace {
constexpr int kIdentityWaitMs = 1000;
// How long the set-up lets its commands take to leave the port, and how often it looks.
constexpr int kDrainWaitMs = 1000;
constexpr int kDrainStepMs = 10;
}  // namespace

Handler::Handler(const char* device, const Model& model)
    : ZorlanTouchHandler(device, model.cflag, B9600, kPacketLength, kFifth), m_model(model)
{
    if (m_model.setup == Setup::ResetOnly)
        resetOnly();
    else
        runDialogue(device);
}

Handler::~Handler() = default;

bool Handler::inSync(const unsigned char* packet) { return format_tablet::startsPacket(packet); }

bool Handler::isTouchDown(const unsigned char* packet) { return format_tablet::touching(packet); }

GfPoint Handler::extractPosition(const unsigned char* packet)
{
    return position(packet, m_model.axes);
}

void Handler::resetOnly()
{
    // writen takes a writable buffer; the command table is constant.
    char bytes[kReset.length];
    memcpy(bytes, kReset.bytes, sizeof bytes);
    logSent(writen(m_fd, bytes, sizeof bytes) == static_cast<int>(sizeof bytes), "reset");
}

void Handler::runDialogue(const char* device)
{
    send(kReset, "reset");
    send(kAutobaudDisable, "autobaud disabled");
    Logger::Instance()->DiagnosticString(oidInput, 0, "%s: forcing 8N1 mode", m_model.name);
    send(kEightN1, nullptr);
    switchTo8N1(device);

    send(kFormatTablet, "format tablet");
    send(kModeStream, "mode stream");
    send(kParameterLock, "parameter lock");
    // The acknowledgements so far are of no interest: drop them. Only input is dropped, and
    // only once the commands have gone out; flushing output here would throw away the
    // commands still waiting in the transmit queue.
    drainOutput();
    tcflush(m_fd, TCIFLUSH);

    if (!send(kOutputIdentity, nullptr))
        return;
    logIdentity();
}

void Handler::drainOutput()
{
    // Not tcdrain: the port runs RTS/CTS flow control, and a controller that never raises CTS
    // would hold it, and the constructor with it, for ever. The queue is looked at in steps
    // (a count of them, not the clock, bounds the wait), and what is left after the last one
    // is thrown away.
    for (int waited = 0; waited < kDrainWaitMs; waited += kDrainStepMs) {
        int queued = 0;
        if (ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return;
        serial_line::mdelay(kDrainStepMs);
    }
    tcflush(m_fd, TCOFLUSH);
    Logger::Instance()->DiagnosticString(
        oidInput, 2, "%s: commands not sent within %d ms (CTS low?), output flushed", m_model.name,
        kDrainWaitMs);
}

void Handler::switchTo8N1(const char* device)
{
    if (m_model.eightN1 == EightN1Switch::None)
        return;
    int lines = 0;
    if (ioctl(m_fd, TIOCMGET, &lines) != 0) {
        Logger::Instance()->DiagnosticString(oidInput, 3, "%s: ioctl: %s", m_model.name,
                                             strerror(errno));
        lines = 0;
    }
    if (m_model.eightN1 == EightN1Switch::WhenCarrier && (lines & TIOCM_CAR) == 0) {
        Logger::Instance()->DiagnosticString(oidInput, 3, "%s: failed to force 8N1", m_model.name);
        return;
    }
    close(m_fd);
    m_fd = openSerialPort(device, kCflag8N1, B9600);
    Logger::Instance()->DiagnosticString(oidInput, 0, "%s: changed to 8N1", m_model.name);
}

void Handler::logIdentity()
{
    unsigned char reply[kIdentityLength] = {};
    const serial_line::Reply r =
        serial_line::readReply(m_fd, reply, sizeof reply, kIdentityWaitMs, kIdentityWaitMs, '\r');
    if (r.count == 0)
        return;  // silent controller or failed read: nothing to report
    const Identity id = parseIdentity(reply, r.count);
    // A reply cut short carries no version; printing the missing digits as numbers would
    // report a firmware that does not exist.
    if (id.hasVersion)
        Logger::Instance()->DiagnosticString(oidInput, 1, "%s: panel firmware v%d%d.%d%d",
                                             m_model.name, id.digits[0], id.digits[1], id.digits[2],
                                             id.digits[3]);
    Logger::Instance()->DiagnosticString(oidInput, 1, "%s: detected %s", m_model.name, id.model);
}

bool Handler::send(const Command& command, const char* okText)
{
    return logSent(
        write(m_fd, command.bytes, command.length) == static_cast<ssize_t>(command.length), okText);
}

bool Handler::logSent(bool sent, const char* okText)
{
    if (!sent) {
        Logger::Instance()->DiagnosticString(oidInput, 3, "%s: %s", m_model.name, strerror(errno));
        return false;
    }
    if (okText)
        Logger::Instance()->DiagnosticString(oidInput, 0, "%s: %s", m_model.name, okText);
    return true;
}

}  // namespace microtouch
