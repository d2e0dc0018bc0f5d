/*
 * Finds the speed a TouchKo controller answers at and then turns its report stream into touches.
 * The constructor runs initPanel, which tries 38400, then 115200, then 9600 (nextSpeed), two
 * identification rounds per speed, and stops at the first reply that compares as "pass" and four
 * blanks. Each round runs changePanelBaud (first round at a speed only), then writePanel, then
 * readPanelCompare, which collects the reply into m_packet, the same buffer readData later fills.
 * After the hunt readData skips bytes until a packet start, reads the rest of the packet and
 * passes it to processData; the decoding helpers read fields from that buffer.
 */
#include "serial/TouchKoTouchHandler/TouchKoTouchHandler.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "serial/MicroTouchCommon/FormatTablet.h"
#include "util/Logger.h"
#include "serial/SerialLine/SerialLine.h"
#include "serial/TouchKoTouchHandler/TouchKoProtocol.h"

namespace {

// Eight data bits, two stop bits, receiver enabled, modem control lines ignored; every reopen and
// raw setting uses the same flags.
constexpr unsigned kCflag = CS8 | CSTOPB | CREAD | CLOCAL;
constexpr int kDeclaredPacketLength = 1;  // readData frames the reports itself
constexpr int kFifth = 3;
constexpr int kReplyWaitMs = 250;  // for the reply to start, and for each further byte
// A reply that keeps restarting cannot hold the hunt: this many bytes and it has ended.
constexpr int kReplyByteBudget = ZorlanTouchHandler::MIN_PACKET_SIZE;

// Returns null for a speed with no text, so the caller logs nothing for it.
const char* switchingText(unsigned speed)
{
    switch (speed) {
    case B9600:
        return "TouchKoTouchHandler: Panel switching to baud rate 9600";
    case B38400:
        return "TouchKoTouchHandler: Panel switching to baud rate 38400";
    case B115200:
        return "TouchKoTouchHandler: Panel switching to baud rate 115200";
    default:
        return nullptr;
    }
}

}  // namespace

// The base class opens the port at 38400, the same speed m_tryBaud starts at, so the hunt's first
// speed matches the framework's own open; initPanel's return value is not kept.
TouchKoTouchHandler::TouchKoTouchHandler(const char* device)
    : ZorlanTouchHandler(device, kCflag, B38400, kDeclaredPacketLength, kFifth),
      m_tryBaud(B38400),
      m_baudTries(0),
      m_sameBaud(false)
{
    Logger::Instance()->DiagnosticString(oidInput, 0,
                                         "TouchKoTouchHandler: Dynamic Load Version is %s", "v1.0");
    initPanel(device);
}

TouchKoTouchHandler::~TouchKoTouchHandler() = default;

void TouchKoTouchHandler::mdelay(int ms) { serial_line::mdelay(ms); }

// Returns 0 at once if a hunt already ended (m_baudTries above 2), the matching byte count (8) on
// success, or 3 after all speeds failed. Example, controller only at 115200: 38400 first round
// times out (0), second round moves to 115200 and sets tries to 1; the first round there reads 8
// and returns it, after 3 identification commands.
int TouchKoTouchHandler::initPanel(const char* device)
{
    if (m_baudTries > 2)
        return 0;
    do {
        const bool firstAttempt = !m_sameBaud;
        if (firstAttempt) {
            changePanelBaud(device, m_tryBaud);
            tcflush(m_fd, TCIOFLUSH);
        }
        writePanel(1);
        const int r = readPanelCompare(1);
        if (firstAttempt) {
            m_sameBaud = true;
            // Only the low byte is tested: kMismatch has a zero low byte and a timeout returns 0,
            // while a full reply returns 8; setting tries to 4 makes any later call return 0.
            if ((r & 0xFF) >= 8) {
                m_baudTries = 4;
                return r;
            }
        } else {
            // The second attempt at a speed only gives the controller time; its reply is
            // not looked at.
            m_tryBaud = touchko::nextSpeed(m_tryBaud);
            ++m_baudTries;
            m_sameBaud = false;
        }
    } while (m_baudTries < 3);
    return m_baudTries;
}

void TouchKoTouchHandler::changePanelBaud(const char* device, unsigned int speed)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "TouchKoTouchHandler: changePanelBaud");
    // Switches the open descriptor to raw mode at the new speed first; the lambda records the
    // speed and logs the switching text.
    serial_line::logRawFailure(serial_line::makeRaw(m_fd, speed | kCflag,
                                                    [&] {
                                                        m_speed = speed;
                                                        if (const char* text = switchingText(speed))
                                                            Logger::Instance()->DiagnosticString(
                                                                oidInput, 0, "%s", text);
                                                    }),
                               "TouchKoTouchHandler");
    // The modem line state is read only for the log line below; a failed ioctl logs 0.
    int lines = 0;
    if (ioctl(m_fd, TIOCMGET, &lines) != 0) {
        Logger::Instance()->DiagnosticString(oidInput, 3, "TouchKoTouchHandler: ioctl: %s",
                                             strerror(errno));
        lines = 0;
    }
    // The port is then closed and reopened at the same speed, so m_fd changes here and m_speed is
    // set again to match.
    close(m_fd);
    m_fd = openSerialPort(device, kCflag, speed);
    m_speed = speed;
    Logger::Instance()->DiagnosticString(
        oidInput, 0, "TouchKoTouchHandler:Close/Open - change baud rate 0x%X", lines);
    // This 10 ms pause is the first pause recorded for each speed in the hunt.
    mdelay(10);
}

void TouchKoTouchHandler::writePanel(int what)
{
    if (what == 1) {
        if (write(m_fd, touchko::kIdentify, touchko::kIdentifyLength) ==
            static_cast<ssize_t>(touchko::kIdentifyLength))
            Logger::Instance()->DiagnosticString(oidInput, 0,
                                                 "TouchKoTouchHandler: find baud - di cmd");
        else
            Logger::Instance()->DiagnosticString(oidInput, 3, "TouchKoTouchHandler: find baud %s",
                                                 strerror(errno));
    }
    // The 100 ms pause runs whatever `what` is, giving the controller time to answer before
    // readPanelCompare starts waiting.
    mdelay(100);
}

// Returns 0 when nothing arrives, kMismatch on a rejected letter, otherwise compareReply's result.
// Example "ppass    ": each 'p' resets count to 0 and is stored at index 0, so m_packet ends up
// "pass    " and 8 is returned. Example "pa" then silence: expected becomes 2, compareReply checks
// two bytes and returns 2, which initPanel treats as a failure.
int TouchKoTouchHandler::readPanelCompare(int what)
{
    if (what != 1)
        return touchko::kMismatch;
    if (serial_line::waitReadable(m_fd, kReplyWaitMs) != 1) {
        Logger::Instance()->DiagnosticString(oidInput, 1,
                                             "TouchKoTouchHandler: read panel time out error");
        return 0;
    }
    Logger::Instance()->DiagnosticString(oidInput, 1, "TouchKoTouchHandler: panel response data: ");
    int count = 0;
    int expected = touchko::kPassLength;
    for (int reads = 0; count < expected; ++reads) {
        unsigned char byte = 0;
        // Every byte after the first gets the same wait: a controller that stops half-way
        // through its reply ends the reply, it does not hold the hunt.
        const bool more = reads < kReplyByteBudget &&
                          (reads == 0 || serial_line::waitReadable(m_fd, kReplyWaitMs) == 1) &&
                          readn(m_fd, &byte, 1) == 1;
        if (!more) {
            Logger::Instance()->DiagnosticString(oidInput, 1, "End of Data - length = 0x%X", count);
            expected = count;
            break;
        }
        switch (touchko::classify(byte)) {
        case touchko::ByteClass::Restart:
            count = 0;
            break;
        case touchko::ByteClass::Accept:
            break;
        case touchko::ByteClass::Reject:
            return touchko::kMismatch;
        }
        // Guards m_packet against overflow; count itself never passes expected.
        if (count < MIN_PACKET_SIZE) {
            m_packet[count] = byte;
            Logger::Instance()->DiagnosticString(oidInput, 1, "Init read data = 0x%X ", byte);
        }
        ++count;
    }
    const int result = touchko::compareReply(m_packet, expected, count);
    Logger::Instance()->DiagnosticString(oidInput, 1, "Read compare return value = 0x%X", result);
    return result;
}

// Returns 1 for each report handled and 0 when a read fails.
int TouchKoTouchHandler::readData()
{
    // A failed read (the port went away) ends the call without reporting the stale buffer.
    do {
        if (readn(m_fd, m_packet, 1) != 1)
            return 0;
    } while (!format_tablet::startsPacket(m_packet));
    for (int i = 1; i < format_tablet::kPacketLength; ++i) {
        if (readn(m_fd, m_packet + i, 1) != 1)
            return 0;
    }
    processData();
    return 1;
}

bool TouchKoTouchHandler::inSync(const unsigned char* packet)
{
    return format_tablet::startsPacket(packet);
}

bool TouchKoTouchHandler::isTouchDown(const unsigned char* packet)
{
    return format_tablet::touching(packet);
}

GfPoint TouchKoTouchHandler::extractPosition(const unsigned char* packet)
{
    if (packet == nullptr)
        return GfPoint();
    return GfPoint(format_tablet::firstField(packet), format_tablet::secondField(packet));
}

int TouchKoTouchHandler::attachPassThrough(const char* device)
{
    // The base class result is ignored; 1 is always returned.
    CalibratedTouchHandler::attachPassThrough(device);
    return 1;
}

int TouchKoTouchHandler::detachPassThrough() { return CalibratedTouchHandler::detachPassThrough(); }

// Reports presence for any argument.
bool TouchKoTouchHandler::controllerIsPresent(int) { return true; }

TP_EXPORT_TOUCH_HANDLER(TouchKoTouchHandler)
