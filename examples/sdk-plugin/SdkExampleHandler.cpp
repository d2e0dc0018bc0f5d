/*
 * Serial handler for the example controller: the constructor sets 9600 baud, eight-bit, five-byte
 * packets and sends the start command, and the host's framing then hands each packet to the three
 * decoders.
 */
#include "SdkExampleHandler.h"

#include <errno.h>
#include <string.h>

#include "SdkExampleProtocol.h"

SdkExampleHandler::SdkExampleHandler(const char* device)
    : ZorlanTouchHandler(device, CS8 | CREAD | CLOCAL, B9600, sdk_example::kPacketLength, 3)
{
    unsigned char start[sizeof sdk_example::kStart];
    memcpy(start, sdk_example::kStart, sizeof start);
    // A failed start is only logged, and the handler is still built.
    if (writen(m_fd, start, sizeof start) != static_cast<int>(sizeof start))
        Logger::Instance()->DiagnosticString(oidInput, 3, "SdkExampleHandler: start failed: %s",
                                             strerror(errno));
}

bool SdkExampleHandler::inSync(const unsigned char* packet)
{
    return packet && sdk_example::startsPacket(packet);
}

bool SdkExampleHandler::isTouchDown(const unsigned char* packet)
{
    return packet && sdk_example::touching(packet);
}

GfPoint SdkExampleHandler::extractPosition(const unsigned char* packet)
{
    // A null packet gives a default GfPoint.
    return packet ? GfPoint(sdk_example::x(packet), sdk_example::y(packet)) : GfPoint();
}

TP_EXPORT_TOUCH_HANDLER(SdkExampleHandler)
