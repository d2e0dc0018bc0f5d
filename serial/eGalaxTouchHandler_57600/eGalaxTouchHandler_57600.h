#pragma once
// eGalax controllers at 57600 baud: six-byte frames read by the host's default framing,
// which starts a frame at any byte carrying one of the status bits (the trailer is not
// checked). Nothing is sent to the controller.

#include "serial/FixedFrameCommon/FixedFrameHandler.h"

class eGalaxTouchHandler_57600 : public fixed_frame::Handler {
public:
    explicit eGalaxTouchHandler_57600(const char* device)
        : Handler(device, fixed_frame::kEGalax57600)
    {
    }
};
