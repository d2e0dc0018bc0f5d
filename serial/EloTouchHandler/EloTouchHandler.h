#pragma once
// Elo serial controllers (ten-byte framed protocol, EloSerial.h): touch reports only, x from
// the first coordinate field. The controller is put in touch mode at start-up and again on
// the first touch after its modem lines said it came back.

#include "serial/EloCommon/EloHandler.h"

class EloTouchHandler : public elo::Handler {
public:
    explicit EloTouchHandler(const char* device) : Handler(device, elo::kElo) {}
    void setEloUntouchMode() { setTouchMode(); }
};
