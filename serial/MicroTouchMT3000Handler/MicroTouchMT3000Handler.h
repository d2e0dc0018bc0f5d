#pragma once
// MicroTouch MT3000 controllers: the MicroTouch set-up dialogue, but the port only moves to 8N1
// when the controller raises carrier detect, and x is the second report field.

#include "serial/MicroTouchCommon/MicroTouchAsciiHandler.h"

class MicroTouchMT3000Handler : public microtouch::Handler {
public:
    explicit MicroTouchMT3000Handler(const char* device) : Handler(device, microtouch::kMT3000) {}
};
