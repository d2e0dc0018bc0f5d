#pragma once
// EZScreen version 6 controllers: five-byte frames at 9600 baud with RTS/CTS, Y before X,
// read by the host's default framing. Nothing is sent to the controller.

#include "serial/FixedFrameCommon/FixedFrameHandler.h"

class EZScreenV6TouchHandler : public fixed_frame::Handler {
public:
    explicit EZScreenV6TouchHandler(const char* device) : Handler(device, fixed_frame::kEZScreenV6)
    {
    }
};
