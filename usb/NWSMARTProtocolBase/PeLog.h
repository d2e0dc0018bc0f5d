#pragma once
// The lines of the NextWindow/SMART protocol handlers: "[PE] <unit>(<line>) <function> - "
// and the message, category input, level 1, where <unit> is the source unit that logs and
// <function> the logging function's signature as the compiler spells it.
//
//   namespace { constexpr const char* kPeUnit = "NWSMARTProtocolBase"; }
//   PE_LOG("HID Report Size     = %d", m_reportSize);

#include "util/Logger.h"

// The format must be a string literal and take at least one argument.
#define PE_LOG(format, ...)                                                                      \
    Logger::Instance()->DiagnosticString(oidInput, 1, "%s %s(%d) %s - " format, "[PE]", kPeUnit, \
                                         __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
