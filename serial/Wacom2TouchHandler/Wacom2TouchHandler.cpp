/*
 * Drives a Wacom serial tablet that an external PC can share through a pass-through port. The
 * constructor sends the NR1270 report-mode command; readData frames seven-byte packets into
 * m_packet and passes them to processData, and isTouchDown decodes the touch bit while also
 * re-sending report mode after a quiet spell or running a reset flagged by lineControlChange.
 * While a PC is attached, inPassSync feeds each PC block to followPcBlock, and resetpanel moves
 * both the tablet line and the pass-through line to the speed the PC chose. detachPassThrough
 * stops touch input, resets the tablet, closes and reopens the port at 9600, resets again and
 * resumes.
 */
#include "serial/Wacom2TouchHandler/Wacom2TouchHandler.h"

#include <cstring>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include "util/Logger.h"
#include "serial/SerialLine/SerialLine.h"
#include "serial/Wacom2TouchHandler/WacomProtocol.h"

namespace {

// Eight data bits, receiver on, modem lines ignored, RTS/CTS hardware flow control.
constexpr unsigned kCflag = CS8 | CREAD | CLOCAL | CRTSCTS;
constexpr int kPortPacketLength = 32;
constexpr int kFifth = 1;
// Compared against whole seconds from secondsNow, so a pause is measured to the second.
constexpr long kRefreshSeconds = 6;  // a pause this long and the report mode is sent again
// Rate arguments to resetpanel; any value other than kRate9600 selects 19200.
constexpr int kRate9600 = 96;
constexpr int kRate19200 = 192;

long secondsNow()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<long>(tv.tv_sec);
}

// Null becomes an empty string; the copy is owned by the handler and freed in the destructor, and
// detachPassThrough reopens the port by this name.
char* copyOf(const char* s)
{
    if (s == nullptr)
        s = "";
    char* copy = new char[strlen(s) + 1];
    strcpy(copy, s);
    return copy;
}

}  // namespace

Wacom2TouchHandler::Wacom2TouchHandler(const char* device)
    : ZorlanTouchHandler(device, kCflag, B9600, kPortPacketLength, kFifth),
      m_deviceName(copyOf(device)),
      m_lastTime(0),
      m_resetPending(false),
      m_cmdPending(false)
{
    sendReportMode();
}

Wacom2TouchHandler::~Wacom2TouchHandler() { delete[] m_deviceName; }

void Wacom2TouchHandler::mdelay(int ms) { serial_line::mdelay(ms); }

void Wacom2TouchHandler::sendReportMode()
{
    const bool sent = write(m_fd, wacom::kNR1270.bytes, wacom::kNR1270.length) ==
                      static_cast<ssize_t>(wacom::kNR1270.length);
    Logger::Instance()->DiagnosticString(
        oidInput, 0, "%s",
        sent ? "Wacom2TouchHandler:NR 1270 Command" : "Wacom2TouchHandler:NR 1270 Cmd Write Error");
}

void Wacom2TouchHandler::sendReset(const char* sent, const char* failed)
{
    const bool ok = write(m_fd, wacom::kReset.bytes, wacom::kReset.length) ==
                    static_cast<ssize_t>(wacom::kReset.length);
    Logger::Instance()->DiagnosticString(oidInput, 0, "%s", ok ? sent : failed);
}

int Wacom2TouchHandler::readData()
{
    // A failed read (the port went away) ends the call: the packet buffer holds nothing new
    // and must not be reported again.
    for (;;) {
        if (readn(m_fd, m_packet, 1) != 1)
            return 0;
        // Only bytes with bit 7 set start a packet; other bytes are dropped, and logged only when
        // no PC is attached.
        if (wacom::startsPacket(m_packet[0]))
            break;
        if (!pcAttached())
            Logger::Instance()->DiagnosticString(
                oidInput, 0, "Wacom2TouchHandler: Invalid sync byte %0X", m_packet[0]);
    }
    for (int i = 1; i < wacom::kPacketLength; ++i) {
        if (readn(m_fd, m_packet + i, 1) != 1)
            return 0;
    }
    // With a PC attached an out-of-proximity packet is zeroed, so it decodes as not touching at 0,
    // 0.
    if (pcAttached() && m_packet[0] == wacom::kProximityOut)
        memset(m_packet, 0, wacom::kPacketLength);
    processData();
    return 1;
}

// Called with each packet; only without a PC does it measure the gap since the previous call.
// Example: last call at 1005, now 1011 gives 6 and report mode is re-sent; 1012 gives 1 and
// nothing is sent. A touching packet with a reset pending runs the reset instead, and a release
// leaves the flag set.
bool Wacom2TouchHandler::isTouchDown(const unsigned char* packet)
{
    const bool touching = wacom::touching(packet);
    const long now = secondsNow();
    if (touching && m_resetPending) {
        resetpanel(pcAttached() ? kRate19200 : kRate9600);
        m_resetPending = false;
    } else if (!pcAttached()) {
        if (now < m_lastTime)
            m_lastTime = now;  // the clock was set back
        if (now - m_lastTime >= kRefreshSeconds)
            sendReportMode();
    }
    // The time of every call is stored, so the gap is counted from the last packet, not from the
    // last command sent.
    m_lastTime = now;
    return touching;
}

GfPoint Wacom2TouchHandler::extractPosition(const unsigned char* packet)
{
    if (packet == nullptr)
        return GfPoint();
    return GfPoint(wacom::x(packet), wacom::y(packet));
}

void Wacom2TouchHandler::resetpanel(int rate)
{
    const bool slow = rate == kRate9600;
    // The reset is sent only for 9600, because it returns the tablet to 9600; the 20 ms pause
    // comes before the port speed changes.
    if (slow) {
        sendReset("Wacom2TouchHandler: Reset 23 Cmd Write - 9600",
                  "Wacom2TouchHandler: Reset Cmd Write Error");
        mdelay(20);
    }
    const speed_t speed = slow ? B9600 : B19200;
    serial_line::logRawFailure(
        serial_line::makeRaw(m_fd, speed | kCflag,
                             [&] {
                                 m_speed = speed;
                                 Logger::Instance()->DiagnosticString(
                                     oidInput, 0, "%s",
                                     slow ? "Wacom2TouchHandler: Panel switched to 9600"
                                          : "Wacom2TouchHandler: Panel switched to 19200");
                             }),
        "Wacom2TouchHandler");
    if (pcAttached()) {
        // The pass-through line takes the speed the lambda above stored in m_speed, with its own
        // flags.
        const auto result = serial_line::makeRaw(m_passFd, m_speed | m_cflag, [&] {
            Logger::Instance()->DiagnosticString(
                oidInput, 0, "%s",
                slow ? "Wacom2TouchHandler: Pass through switched to 9600"
                     : "Wacom2TouchHandler: Pass through switched to 19.2");
        });
        if (result == serial_line::RawResult::GetFailed)
            Logger::Instance()->DiagnosticString(
                oidInput, 2, "Wacom2TouchHandler::Switch Baud Rate - tcgetattr failed");
    }
    // Report mode is sent again at the new speed, since a reset returns the tablet to its
    // defaults.
    sendReportMode();
}

int Wacom2TouchHandler::attachPassThrough(const char* device)
{
    // The tablet starts at 9600 and any half-seen PC command is forgotten before the PC is
    // connected.
    resetpanel(kRate9600);
    m_cmdPending = false;
    CalibratedTouchHandler::attachPassThrough(device);
    return 1;
}

int Wacom2TouchHandler::inPassSync(const unsigned char* data, int count)
{
    // Always returns 1; without a PC the block is not inspected.
    if (!pcAttached())
        return 1;
    switch (wacom::followPcBlock(data, count, m_cmdPending)) {
    case wacom::SpeedRequest::To9600:
        resetpanel(kRate9600);
        break;
    case wacom::SpeedRequest::To19200:
        resetpanel(kRate19200);
        break;
    case wacom::SpeedRequest::None:
        break;
    }
    return 1;
}

int Wacom2TouchHandler::detachPassThrough()
{
    CalibratedTouchHandler::detachPassThrough();
    // Touch input is stopped before the port is closed and reopened, and resumed only at the end.
    PHALKeeper::Instance()->getInputManager()->stopTouch(this);
    const auto resetAndReportMode = [this] {
        sendReset("Wacom2TouchHandler: Detach Reset Command",
                  "Wacom2TouchHandler: Detach Reset Cmd Write Error");
        mdelay(100);
        sendReportMode();
        mdelay(100);
    };
    // The reset and report mode go out twice: on the old descriptor before closing and on the
    // reopened one.
    resetAndReportMode();
    if (close(m_fd) == 0)
        Logger::Instance()->DiagnosticString(
            oidInput, 0, "Wacom2TouchHandler: closed after detach %s", m_deviceName);
    else
        Logger::Instance()->DiagnosticString(
            oidInput, 3, "Wacom2TouchHandler: failed to close after detach %s", m_deviceName);
    m_fd = openSerialPort(m_deviceName, kCflag, B9600);
    m_speed = B9600;
    Logger::Instance()->DiagnosticString(oidInput, 0, "Wacom2TouchHandler:opened after detach %s",
                                         m_deviceName);
    resetAndReportMode();
    return PHALKeeper::Instance()->getInputManager()->resumeTouch(this);
}

void Wacom2TouchHandler::lineControlChange(int lines, int state)
{
    CalibratedTouchHandler::lineControlChange(lines, state);
    // Only CTS going high (state 1) flags a reset; the reset itself waits for the next touching
    // packet in isTouchDown.
    if (state == 1 && (lines & TIOCM_CTS) != 0)
        m_resetPending = true;
}

TP_EXPORT_TOUCH_HANDLER(Wacom2TouchHandler)
