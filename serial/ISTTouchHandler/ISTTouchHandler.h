#pragma once
// IST controllers: six-byte frames at 9600 baud with RTS/CTS, read by the host's default
// framing. Nothing is sent to the controller.

#include "serial/FixedFrameCommon/FixedFrameHandler.h"

class ISTTouchHandler : public fixed_frame::Handler {
public:
    explicit ISTTouchHandler(const char* device) : Handler(device, fixed_frame::kIST) {}
};
