#pragma once
// Elo serial controllers wired with the coordinate fields the other way round: x comes from
// the second field, y from the first. Otherwise protocol and behaviour of EloTouchHandler.

#include "serial/EloCommon/EloHandler.h"

class Elo19TouchHandler : public elo::Handler {
public:
    explicit Elo19TouchHandler(const char* device) : Handler(device, elo::kElo19) {}
    void setElo19UntouchMode() { setTouchMode(); }
};
