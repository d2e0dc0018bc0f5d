/*
 * Writes a lead packet to the diagnostic log. The first line names the handler and gives the
 * packet size, then one line follows for each byte, all in hex without leading zeros.
 */
#include "serial/EyegonomicCommon/EyegonomicSerial.h"

#include "util/Logger.h"

namespace eyegonomic {

void tracePacket(const char* handler, const unsigned char* packet)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "%s: Panel nbr bytes = %X", handler,
                                         passthrough::kLeadPacketSize);
    // Reads exactly kLeadPacketSize bytes, so packet must hold that many. A byte of 0x02 logs as
    // "PC data bytes = 2".
    for (int i = 0; i < passthrough::kLeadPacketSize; ++i)
        Logger::Instance()->DiagnosticString(oidInput, 0, "PC data bytes = %X", packet[i]);
}

}  // namespace eyegonomic
