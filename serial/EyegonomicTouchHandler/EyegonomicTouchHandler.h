#pragma once
// Eyegonomic serial controllers: five-byte packets with seven-bit coordinates
// (EyegonomicSerial.h), framed by the handler itself, traced while a PC shares the port.

#include "serial/EyegonomicCommon/EyegonomicHandler.h"

class EyegonomicTouchHandler : public eyegonomic::Handler {
public:
    explicit EyegonomicTouchHandler(const char* device) : Handler(device, eyegonomic::kEyegonomic)
    {
    }
};
