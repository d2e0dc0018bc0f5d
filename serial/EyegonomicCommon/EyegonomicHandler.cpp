#include "serial/EyegonomicCommon/EyegonomicHandler.h"

#include "serial/EyegonomicCommon/EyegonomicSerial.h"

namespace eyegonomic {

namespace {
constexpr int kDeclaredPacketLength = 16;  // readData frames the packets itself
constexpr int kFifth = 1;
}  // namespace

Handler::Handler(const char* device, const Model& model)
    : ZorlanTouchHandler(device, CS8 | CREAD | CLOCAL, B9600, kDeclaredPacketLength, kFifth),
      m_model(model)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "%s: Dynamic Load Version is %s",
                                         m_model.name, "v1.0");
}

Handler::~Handler() = default;

int Handler::readData()
{
    // A line that fails or ends gives no packet: 0 tells the host so, which would otherwise
    // call again and again on a device that is gone.
    if (!passthrough::readLeadPacket([this](unsigned char* b) { return readn(m_fd, b, 1); },
                                     m_packet))
        return 0;
    // A PC may have come or gone while the packet was on its way: it counts as it is now.
    if (m_passFd != -1)
        tracePacket(m_packet);
    processData();
    return 1;
}

void Handler::tracePacket(const unsigned char* packet)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "%s: Panel nbr bytes = %X", m_model.name,
                                         passthrough::kLeadPacketSize);
    for (int i = 0; i < passthrough::kLeadPacketSize; ++i)
        Logger::Instance()->DiagnosticString(oidInput, 0, "PC data bytes = %X", packet[i]);
}

bool Handler::inSync(const unsigned char* packet)
{
    return packet != nullptr && passthrough::isLeadByte(packet[0]);
}

bool Handler::isTouchDown(const unsigned char* packet) { return eyegonomic::isTouchDown(packet); }

GfPoint Handler::extractPosition(const unsigned char* packet) { return position(packet); }

void Handler::lineControlChange(int lines, int state)
{
    CalibratedTouchHandler::lineControlChange(lines, state);
}

}  // namespace eyegonomic
