#include "serial/EloCommon/EloHandler.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace elo {

namespace {
constexpr int kFifth = 3;
}

Handler::Handler(const char* device, const Model& model)
    : ZorlanTouchHandler(device, CS8 | CREAD | CLOCAL, B9600, kBodySize, kFifth), m_model(model)
{
    setTouchMode();
}

Handler::~Handler() = default;

void Handler::setTouchMode()
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "%s: setting touch mode", m_model.name);
    if (::write(m_fd, kTouchModeCommand, sizeof kTouchModeCommand) !=
        static_cast<ssize_t>(sizeof kTouchModeCommand))
        Logger::Instance()->DiagnosticString(oidInput, 3, "%s::lineControlChange error writing: %s",
                                             m_model.name, std::strerror(errno));
}

int Handler::readData()
{
    if (!getPacket(m_packet, kTouchType))
        return 0;
    processData();
    return 1;
}

int Handler::getPacket(unsigned char* buffer, unsigned char type)
{
    // Messages of other types are dropped without a word.
    while (getAnyPacket(buffer))
        if (buffer[kTypeIndex] == type)
            return 1;
    return 0;
}

int Handler::getAnyPacket(unsigned char* buffer)
{
    Framer framer(buffer);
    for (;;) {
        unsigned char byte = 0;
        const int n = readn(m_fd, &byte, 1);
        if (n != 1) {
            // readn gives 0 only when the line ended before a byte came: there is no byte to
            // frame, and no errno to report.
            const char* why = n == 0 ? "end of file" : std::strerror(errno);
            Logger::Instance()->DiagnosticString(oidInput, 2, "%s::getAnyPacket: %s", m_model.name,
                                                 why);
            return 0;
        }
        switch (framer.feed(byte)) {
        case Framer::Step::Message:
            return 1;
        case Framer::Step::OutOfSync:
            return 0;
        case Framer::Step::More:
            break;
        }
    }
}

bool Handler::isTouchDown(const unsigned char* packet)
{
    if (!packet || isRelease(packet))
        return false;
    // The mark is cleared whether or not the write succeeded: a failed mode is not retried
    // until the controller comes back again.
    if (m_modePending) {
        setTouchMode();
        m_modePending = false;
    }
    return true;
}

GfPoint Handler::extractPosition(const unsigned char* packet)
{
    return GfPoint(field(packet, m_model.xField), field(packet, m_model.yField));
}

void Handler::lineControlChange(int lines, int state)
{
    CalibratedTouchHandler::lineControlChange(lines, state);
    if (controllerReturned(lines, state))
        m_modePending = true;
}

}  // namespace elo
