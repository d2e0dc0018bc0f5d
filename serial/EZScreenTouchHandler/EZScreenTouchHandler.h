#pragma once
// EZScreen serial controllers: five-byte frames at 38400 baud with RTS/CTS, read by the
// host's default framing. Nothing is sent to the controller.

#include "serial/FixedFrameCommon/FixedFrameHandler.h"

class EZScreenTouchHandler : public fixed_frame::Handler {
public:
    explicit EZScreenTouchHandler(const char* device) : Handler(device, fixed_frame::kEZScreen) {}
};
