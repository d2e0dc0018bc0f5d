#pragma once
// MicroTouch serial controllers (SMT2/SMT3, TouchPen4) configured by ASCII commands: the whole
// set-up dialogue in the constructor, the port always moved to 8N1, x in the first report field.

#include "serial/MicroTouchCommon/MicroTouchAsciiHandler.h"

class MicroTouchHandler : public microtouch::Handler {
public:
    explicit MicroTouchHandler(const char* device) : Handler(device, microtouch::kMicroTouch) {}
};
