#pragma once
// MicroTouch pen controllers already run at 8N1 in format-tablet mode; the handler only resets
// them. x is the first report field.

#include "serial/MicroTouchCommon/MicroTouchAsciiHandler.h"

class MicroTouchPenHandler : public microtouch::Handler {
public:
    explicit MicroTouchPenHandler(const char* device) : Handler(device, microtouch::kPen) {}
};
