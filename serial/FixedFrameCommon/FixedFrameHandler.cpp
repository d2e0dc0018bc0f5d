/*
 * Implements fixed_frame::Handler by forwarding to the Format row it was built with. The
 * constructor hands the row's cflag, speed code and frame length, with kFifth, to
 * ZorlanTouchHandler. Touch state, position and the optional first-byte test are then calls
 * through the row's function pointers.
 */
#include "serial/FixedFrameCommon/FixedFrameHandler.h"

namespace fixed_frame {

// Only a reference to the row is stored, so the Format must outlive the handler. The
// namespace-scope rows such as kDynaPro do.
Handler::Handler(const char* device, const Format& format)
    : ZorlanTouchHandler(device, format.cflag, format.speed, format.length, kFifth),
      m_format(format)
{
}

Handler::~Handler() = default;

bool Handler::isTouchDown(const unsigned char* packet) { return m_format.touchDown(packet); }

GfPoint Handler::extractPosition(const unsigned char* packet) { return m_format.position(packet); }

bool Handler::inSync(const unsigned char* packet)
{
    // Only the first byte is tested, and rows without a test fall back to the framework's inSync.
    // For kEGalax9600, 0xA0 passes (0xA0 & 0xA1 = 0xA0) while 0x40 is rejected.
    return m_format.inSync ? m_format.inSync(packet[0]) : ZorlanTouchHandler::inSync(packet);
}

}  // namespace fixed_frame
