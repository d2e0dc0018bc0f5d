/*
 * Implements the SX112 base handler, whose constructor opens the line at 9600 baud with five-byte
 * reports and whose InitTouchHandler runs the start-up dialogue. Each step frames a command with
 * writeCommand, then readCommandResponse reads the reply into a buffer shared by the whole module,
 * which InitTouchHandler trims and logs. A step runs only once the previous reply has arrived.
 * Report decoding goes to the sx112 helpers, and every log line carries kModule and a number from
 * Message.
 */
#include "serial/MTSX112Base/MTSX112Base.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "serial/MTSX112Base/SX112Protocol.h"
#include "util/Logger.h"
#include "serial/SerialLine/SerialLine.h"

namespace {

// Tests match log lines by this exact text, so it must stay in step with SX112Tests.h.
constexpr const char* kModule = "MicroTouchSX112Base";
// Sets eight data bits, turns the receiver on and ignores the modem lines; no parity, stop-bit or
// RTS/CTS flag is set.
constexpr unsigned kCommFlags = CS8 | CREAD | CLOCAL;
constexpr int kPacketLength = 5;
constexpr int kFifth = 3;
// Passed to readReply both as the wait for a reply and as the wait for each later piece, so a
// silent controller fails the first command after about two seconds.
constexpr int kWaitMs = 2000;  // for the line to take a command, and for each piece of a reply

// Every line the dialogue logs carries the module name and a fixed number of its own.
enum Message : int {
    // SX112Tests.h repeats these numbers to build the log lines it expects.
    kInitialising = 107,
    kSent = 174,
    kReceived = 191,
    kSendTimedOut = 253,
    kNotSent = 264,
    kReplyTimedOut = 313,
    kReadFailed = 324,
    kUnexpectedLength = 338,
};

// Every reply lands here, shared by all handlers of the module; cleared before each read.
constexpr size_t kResponseBufferSize = 64;
// Zeroed before each read and filled with at most 63 bytes, so the logged reply always ends in a
// NUL.
unsigned char _responseBuffer[kResponseBufferSize];

// snprintf truncates to size - 1 characters and always terminates, and a null source becomes an
// empty string.
void copyText(char* to, size_t size, const char* from)
{
    snprintf(to, size, "%s", from ? from : "");
}

}  // namespace

MTSX112Base::SX112FirmwareCommand::SX112FirmwareCommand(const char* name, const char* description,
                                                        unsigned int responseLength)
    : m_responseLength(responseLength)
{
    copyText(m_name, sizeof m_name, name);
    copyText(m_description, sizeof m_description, description);
}

// Allocation failure throws std::bad_alloc, which InitTouchHandler catches.
MTSX112Base::SX112FirmwareCommand* MTSX112Base::create(const sx112::Command& row)
{
    return new SX112FirmwareCommand(row.name, row.description, row.replyLength);
}

// Only logs the banner; SX112Tests.h checks that creating the handler sends nothing.
MTSX112Base::MTSX112Base(const char* device)
    : ZorlanTouchHandler(device, kCommFlags, B9600, kPacketLength, kFifth)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "\t%s built on %s at %s", kModule, __DATE__,
                                         __TIME__);
}

MTSX112Base::~MTSX112Base() = default;

bool MTSX112Base::inSync(const unsigned char* packet) { return sx112::startsPacket(packet); }

bool MTSX112Base::isTouchDown(const unsigned char* packet) { return sx112::touching(packet); }

// Example: {0xC0, 0x50, 0x12, 0x60, 0x34} gives x = 0x12 * 16 + 5 = 0x125 and y = 0x34 * 16 + 6 =
// 0x346.
GfPoint MTSX112Base::extractPosition(const unsigned char* packet)
{
    if (packet == nullptr)
        return GfPoint(0, 0);
    return GfPoint(sx112::x(packet), sx112::y(packet));
}

bool MTSX112Base::InitTouchHandler(boost::shared_ptr<ZorlanRawUSBDevice>&)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "\t%s[%d]:  %s", kModule, kInitialising,
                                         "Initializing the SX112 controller...");
    try {
        // Owning pointers free every command on each return path, including an early false.
        std::vector<std::unique_ptr<SX112FirmwareCommand>> commands;
        for (const sx112::Command* row :
             {&sx112::kReset, &sx112::kDiagnostic, &sx112::kOutputIdentity, &sx112::kFormatTablet,
              &sx112::kModeStream})
            commands.emplace_back(create(*row));
        // A null touch-mode command is caught by the check below and fails the dialogue.
        commands.emplace_back(createTouchModeCommand());

        // The first failed write or read returns false, so no later command is sent.
        for (const auto& command : commands) {
            if (!command || writeCommand(*command) == 0)
                return false;
            Logger::Instance()->DiagnosticString(oidInput, 0, "\t%s[%d]:  Sent:  '%s' (%s).",
                                                 kModule, kSent, command->m_name,
                                                 command->m_description);
            const unsigned int got = readCommandResponse(*command);
            if (got == 0)
                return false;
            // got is at least 1 here; dropping the CR leaves a NUL-terminated reply for the log,
            // such as SOH followed by Q10123.
            if (_responseBuffer[got - 1] == sx112::kCR)
                _responseBuffer[got - 1] = 0;
            Logger::Instance()->DiagnosticString(oidInput, 0, "\t%s[%d]:  Received:  '%s'", kModule,
                                                 kReceived,
                                                 reinterpret_cast<const char*>(_responseBuffer));
        }
        return true;
    } catch (...) {
        return false;  // out of memory: nothing may leave the plug-in
    }
}

// Sends SOH, the letters and CR after waiting up to kWaitMs for the line; for 'PF' a success
// returns 4, and a short write counts as failure.
unsigned int MTSX112Base::writeCommand(const SX112FirmwareCommand& command)
{
    const std::string frame = sx112::frameCommand(command.m_name);
    const int ready = serial_line::waitWritable(m_fd, kWaitMs);
    if (ready == 0) {
        Logger::Instance()->DiagnosticString(oidInput, 3,
                                             "\t%s[%d]:  Timed out waiting to send command '%s'.",
                                             kModule, kSendTimedOut, command.m_description);
        return 0;
    }
    // A negative readiness skips the write and takes the not-sent branch with the current errno.
    const ssize_t n = ready > 0 ? write(m_fd, frame.data(), frame.size()) : -1;
    if (n != static_cast<ssize_t>(frame.size())) {
        Logger::Instance()->DiagnosticString(
            oidInput, 3, "\t%s[%d]:  Command '%s' was not sent.  Error:  %s", kModule, kNotSent,
            command.m_description, strerror(errno));
        return 0;
    }
    return static_cast<unsigned int>(n);
}

unsigned int MTSX112Base::readCommandResponse(const SX112FirmwareCommand& command)
{
    memset(_responseBuffer, 0, sizeof _responseBuffer);
    // Keep one byte for the terminating NUL the reply is logged with.
    const size_t room = sizeof _responseBuffer - 1;
    const size_t framed = command.m_responseLength + size_t{sx112::kFraming};
    // Asks for the letters plus SOH and CR, capped at 63 bytes: 'R' expects 3, 'OI' expects 8, and
    // any reply length above 61 expects 63.
    const size_t expected = command.m_responseLength > room - sx112::kFraming ? room : framed;
    const serial_line::Reply reply =
        serial_line::readReply(m_fd, _responseBuffer, expected, kWaitMs, kWaitMs, sx112::kCR);
    if (reply.silent) {
        Logger::Instance()->DiagnosticString(
            oidInput, 3, "\t%s[%d]:  Timed out waiting for response to command '%s'.", kModule,
            kReplyTimedOut, command.m_description);
        return 0;
    }
    if (reply.count == 0) {
        Logger::Instance()->DiagnosticString(
            oidInput, 3, "\t%s[%d]:  Failed to get response to command '%s'.  Error:  %s", kModule,
            kReadFailed, command.m_description, strerror(reply.readErrno));
        return 0;
    }
    // A wrong length is only a warning and the count is still returned, so a two-byte reply to
    // 'DX' lets the dialogue go on.
    if (reply.count != framed)
        Logger::Instance()->DiagnosticString(
            oidInput, 2, "\t%s[%d]:  Expected response length to be %d.  Got %d instead.", kModule,
            kUnexpectedLength, static_cast<int>(framed), static_cast<int>(reply.count));
    return static_cast<unsigned int>(reply.count);
}
