#pragma once
// Crystal controllers: seventeen-byte frames at 115200 baud with RTS/CTS, read by the
// host's default framing. The construction and every extracted position are logged.

#include "serial/FixedFrameCommon/FixedFrameHandler.h"

class CrystalTouchHandler : public fixed_frame::Handler {
public:
    explicit CrystalTouchHandler(const char* device);

    GfPoint extractPosition(const unsigned char* packet) override;
};
