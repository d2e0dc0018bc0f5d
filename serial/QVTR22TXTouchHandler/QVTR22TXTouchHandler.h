#pragma once
// QVTR22TX serial controllers: the Eyegonomic controller under another name, with its own
// message texts (serial/EyegonomicCommon/EyegonomicSerial.h).

#include "serial/EyegonomicCommon/EyegonomicHandler.h"

class QVTR22TXTouchHandler : public eyegonomic::Handler {
public:
    explicit QVTR22TXTouchHandler(const char* device) : Handler(device, eyegonomic::kQVTR22TX) {}
};
