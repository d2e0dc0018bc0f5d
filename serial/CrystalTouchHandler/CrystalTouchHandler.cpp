/*
 * Builds the Crystal handler on the shared fixed-frame handler with Crystal settings, logging its
 * construction and each position the base class extracts, which is returned unchanged.
 */
#include "serial/CrystalTouchHandler/CrystalTouchHandler.h"

CrystalTouchHandler::CrystalTouchHandler(const char* device)
    : Handler(device, fixed_frame::kCrystal)
{
    Logger::Instance()->DiagnosticString(oidInput, 1, "CrystalTouchHandler Constructor called");
}

GfPoint CrystalTouchHandler::extractPosition(const unsigned char* packet)
{
    const GfPoint p = Handler::extractPosition(packet);
    // Printed in hex without a prefix, so x = 0x1234 logs as "x = 1234".
    Logger::Instance()->DiagnosticString(oidInput, 1, "x = %x, y = %x", static_cast<unsigned>(p.x),
                                         static_cast<unsigned>(p.y));
    return p;
}

TP_EXPORT_TOUCH_HANDLER(CrystalTouchHandler)
