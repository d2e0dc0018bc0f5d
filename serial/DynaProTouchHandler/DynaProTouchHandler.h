#pragma once
// DynaPro controllers: three-byte frames at 2400 baud with RTS/CTS, read by the host's
// default framing. Nothing is sent to the controller.

#include "serial/FixedFrameCommon/FixedFrameHandler.h"

class DynaProTouchHandler : public fixed_frame::Handler {
public:
    explicit DynaProTouchHandler(const char* device) : Handler(device, fixed_frame::kDynaPro) {}
};
