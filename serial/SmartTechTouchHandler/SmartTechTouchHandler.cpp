/*
 * Drives a SMART serial touch controller. On the first read, and again whenever frames stop lining
 * up, readData drops DTR, switches line and controller to the sc6 protocol (after a ten-step RTS
 * pulse train) or to sc4, and hunts byte by byte for a valid frame. Once synced, each readData
 * call takes one frame: touch reports mark the finger down and go to processData, and status
 * frames are acknowledged and handed to passthrough::followStatus together with the last reported
 * frame. m_protocol, m_synced, m_touching and m_lastPacket carry this state between calls, and
 * inPassPCSync realigns blocks the host passes through with the same frame check.
 */
#include "serial/SmartTechTouchHandler/SmartTechTouchHandler.h"

#include "serial/PassThroughCommon/ReleaseReplay.h"
#include "util/Logger.h"
#include "serial/SerialLine/SerialLine.h"
#include "serial/SmartTechTouchHandler/SmartTechProtocol.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr unsigned kSc6Line = CS8 | CREAD | CLOCAL;                             // 8N1
constexpr unsigned kSc4Line = CS8 | CSTOPB | CREAD | PARENB | PARODD | CLOCAL;  // 8O2
constexpr int kFifth = 3;
// Ten steps of 200 ms make the two-second pulse train; odd steps drop RTS and even steps raise it.
constexpr int kRtsSteps = 10;
constexpr int kRtsStepMs = 200;

// Why a read gave no bytes: readn reports the end of the line with a short count.
const char* readFailure(long result) { return result < 0 ? strerror(errno) : "end of file"; }

}  // namespace

// The line opens with sc6 settings at 9600; m_lastPacket is value-initialised to six zero bytes.
SmartTechTouchHandler::SmartTechTouchHandler(const char* device)
    : ZorlanTouchHandler(device, kSc6Line, B9600, smarttech::kFrameSize, kFifth),
      m_protocol(unknown),
      m_synced(false),
      m_touching(false),
      m_lastPacket(new unsigned char[smarttech::kFrameSize]())
{
    Logger::Instance()->DiagnosticString(
        oidInput, 0, "SmartTechTouchHandler: Dynamic Load Version is %s", "v1.2");
}

SmartTechTouchHandler::~SmartTechTouchHandler() { delete[] m_lastPacket; }

void SmartTechTouchHandler::mdelay(int ms) { serial_line::mdelay(ms); }

bool SmartTechTouchHandler::isChecksumValid() { return smarttech::sc6ChecksumValid(m_packet); }

int SmartTechTouchHandler::syncToController(eProtocol protocol)
{
    // readn gives a short count on end of file and a negative one on error; both end the hunt with
    // -1.
    const int n = readn(m_fd, m_packet, smarttech::kFrameSize);
    if (n != smarttech::kFrameSize) {
        // Whatever the buffer holds is an older frame: it must not be taken for a new one.
        Logger::Instance()->DiagnosticString(
            oidInput, 2, "SmartTechTouchHandler error opening serial port: %s", readFailure(n));
        return -1;
    }
    // The hunt slides a six-byte window along the stream. Example: a frame with a bad checksum
    // followed by a good one is realigned after six shifts.
    for (int shifts = 0;;) {
        if (smarttech::frameValid(m_packet, protocol))
            return 1;
        // The oldest byte is dropped and one new byte is read into the last slot, so the window
        // moves one byte along.
        passthrough::dropFirst(m_packet, smarttech::kFrameSize);
        ssize_t r;
        // A read cut short by a signal is retried instead of being taken for a failed line.
        do
            r = read(m_fd, m_packet + smarttech::kFrameSize - 1, 1);
        while (r < 0 && errno == EINTR);
        if (r != 1) {
            Logger::Instance()->DiagnosticString(
                oidInput, 2, "SmartTechTouchHandler error reading: %s", readFailure(r));
            // The slot that got no byte is cleared, so m_packet does not end with the stale byte
            // there.
            m_packet[smarttech::kFrameSize - 1] = 0;
            return -1;
        }
        // The call returns 0 as soon as the eleventh byte has come in, so one hunt takes at most 6
        // + 11 = 17 bytes.
        if (++shifts == smarttech::kSyncShifts)
            return 0;
    }
}

void SmartTechTouchHandler::rtsreset()
{
    // A failed ioctl is logged and the train goes on, so all ten steps and pauses happen either
    // way.
    for (int step = 1; step <= kRtsSteps; ++step) {
        const bool drop = step % 2 == 1;
        Logger::Instance()->DiagnosticString(oidInput, 0, "SmartTechTouchHandler: %s RTS",
                                             drop ? "Dropping" : "Raising");
        int rts = TIOCM_RTS;
        if (ioctl(m_fd, drop ? TIOCMBIC : TIOCMBIS, &rts) != 0)
            Logger::Instance()->DiagnosticString(
                oidInput, 2, "SmartTechTouchHandler: ioctl error %s", strerror(errno));
        mdelay(kRtsStepMs);
    }
}

int SmartTechTouchHandler::setLine(unsigned int cflag)
{
    termios tio;
    if (tcgetattr(m_fd, &tio) != 0) {
        // Nothing to change: settings made up from nothing would be worse than the old ones.
        Logger::Instance()->DiagnosticString(
            oidInput, 2, "SmartTechTouchHandler: cannot read the line settings: %s",
            strerror(errno));
        return -1;
    }
    // c_cflag is replaced, not merged: size, parity, stop and receiver bits come only from cflag.
    tio.c_cflag = cflag;
    cfsetispeed(&tio, B9600);
    return tcsetattr(m_fd, TCSANOW, &tio);
}

void SmartTechTouchHandler::writeMode(const unsigned char* command, const char* format)
{
    // A short write counts as failure; the result only chooses the log text.
    const bool sent = write(m_fd, command, smarttech::kFrameSize) == smarttech::kFrameSize;
    Logger::Instance()->DiagnosticString(oidInput, 0,
                                         sent ? "SmartTechTouchHandler:Write %s command"
                                              : "SmartTechTouchHandler: Write error %s command",
                                         format);
}

int SmartTechTouchHandler::sc6mode()
{
    // Only the sc6 switch pulses RTS first; sc4mode goes straight to the line settings.
    rtsreset();
    setLine(kSc6Line);
    writeMode(smarttech::kSc6ModeCommand, "8n1");
    return syncToController(sc6);
}

int SmartTechTouchHandler::sc4mode()
{
    setLine(kSc4Line);
    writeMode(smarttech::kSc4ModeCommand, "8n2");
    return syncToController(sc4);
}

int SmartTechTouchHandler::readData()
{
    // Runs on the first call and after any lost sync; each run drops DTR once.
    if (!m_synced) {
        Logger::Instance()->DiagnosticString(oidInput, 0, "SmartTechTouchHandler: Dropping DTR");
        int dtr = TIOCM_DTR;
        if (ioctl(m_fd, TIOCMBIC, &dtr) != 0)
            Logger::Instance()->DiagnosticString(
                oidInput, 2, "SmartTechTouchHandler IOCTL error: %s", strerror(errno));
        int r = 0;
        switch (m_protocol) {
        case unknown:
            // sc4 is tried only when the sc6 hunt ended with 0; a failed line (-1) skips it, and
            // the protocol stays unknown when both give 0.
            r = sc6mode();
            if (r == 1) {
                m_protocol = sc6;
            } else if (r == 0) {
                r = sc4mode();
                if (r == 1)
                    m_protocol = sc4;
                else if (r == 0)
                    Logger::Instance()->DiagnosticString(
                        oidInput, 0, "SmartTechTouchHandler: sc4 and sc6 modes = 0");
            }
            break;
        case sc6:
            r = sc6mode();
            if (r == 0)
                Logger::Instance()->DiagnosticString(oidInput, 0,
                                                     "SmartTechTouchHandler: sc6 mode = 0");
            break;
        case sc4:
            r = sc4mode();
            if (r == 0)
                Logger::Instance()->DiagnosticString(oidInput, 0,
                                                     "SmartTechTouchHandler: sc4 mode = 0");
            break;
        }
        // A failed line ends the call with 0, so that the host learns the device is gone
        // instead of pulsing and reading it again and again.
        if (r != 1)
            return r < 0 ? 0 : 1;
        m_synced = true;
    }

    // The mode switch consumed the controller's answer, so the same call goes on to the next
    // frame.
    const int r = syncToController(m_protocol);
    if (r < 0)
        return 0;
    // No frame lined up within the shift budget: the last window is logged and m_synced cleared,
    // so the next call repeats the switch for the known protocol only.
    if (r == 0) {
        const unsigned char* p = m_packet;
        Logger::Instance()->DiagnosticString(
            oidInput, 0, "SmartTechTouchHandler: Invalid Check Sum 0x%X 0x%X 0x%X 0x%X 0x%X 0x%X ",
            p[0], p[1], p[2], p[3], p[4], p[5]);
        m_synced = false;
        return 1;
    }

    switch (m_packet[1]) {
    case smarttech::kTouchReport:
        // m_touching is set before processData, since isTouchDown answers from it.
        m_touching = true;
        processData();
        break;
    case smarttech::kStatus:
        // The reply goes out before followStatus; a failed write is only logged.
        if (write(m_fd, smarttech::kStatusReply, sizeof smarttech::kStatusReply) == -1)
            Logger::Instance()->DiagnosticString(
                oidInput, 2, "SmartTechTouchPanelHandler::readData: %s", strerror(errno));
        // The tests expect a clear status after a touch to report the last touch frame as a
        // release, and a touching status while not touching to report nothing.
        passthrough::followStatus(smarttech::statusTouching(m_packet), m_touching, m_lastPacket,
                                  m_packet, smarttech::kFrameSize, [this] { processData(); });
        break;
    default:
        break;
    }
    return 1;
}

// The packet argument is not looked at; the answer comes from the state readData keeps.
bool SmartTechTouchHandler::isTouchDown(const unsigned char*) { return m_touching; }

GfPoint SmartTechTouchHandler::extractPosition(const unsigned char* packet)
{
    if (m_protocol == sc6 && !isChecksumValid())
        Logger::Instance()->DiagnosticString(oidInput, 2, "SmartTechTouchHandler: checksum error");
    // The frame just read is kept as the last reported touch; a bad sc6 checksum is only logged,
    // the position is still returned.
    std::memcpy(m_lastPacket, m_packet, smarttech::kFrameSize);
    return packet ? smarttech::position(packet) : GfPoint();
}

int SmartTechTouchHandler::inPassPCSync(unsigned char* data, int count)
{
    // Fewer than six bytes cannot hold a frame, so the block is left as it is.
    if (!data || count <= smarttech::kFrameSize - 1)
        return count;
    // An aligned block keeps its whole count, bytes after the first frame included.
    if (smarttech::frameValid(data, m_protocol))
        return count;
    Logger::Instance()->DiagnosticString(oidInput, 0,
                                         "SmartTechTouchHandler: Invalid PC sync n = %0x", count);
    for (int i = 0; i < count; ++i)
        Logger::Instance()->DiagnosticString(
            oidInput, 0, "SmartTechTouchHandler: Invalid PC Data = %0x", data[i]);
    // Example: three noise bytes before a touch frame (9 bytes) take three drops, end at 6 and
    // return 6; twenty 0xFF bytes take 14 drops and return 0; exactly six invalid bytes skip the
    // loop and return 0. While the protocol is unknown no window passes, so any block of six or
    // more gives 0.
    while (count > smarttech::kFrameSize) {
        passthrough::dropFirst(data, count);
        --count;
        Logger::Instance()->DiagnosticString(
            oidInput, 0,
            "SmartTechTouchHandler: Invalid PC fix-up, nbr bytes = %0x read 0x%X 0x%X "
            "0x%X 0x%X 0x%X 0x%X ",
            count, data[0], data[1], data[2], data[3], data[4], data[5]);
        if (smarttech::frameValid(data, m_protocol))
            return count;
    }
    return 0;
}

// Presence is taken from CTS alone.
bool SmartTechTouchHandler::controllerIsPresent(int lines) { return (lines & TIOCM_CTS) != 0; }

TP_EXPORT_TOUCH_HANDLER(SmartTechTouchHandler)
