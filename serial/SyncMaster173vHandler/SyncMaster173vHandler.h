#pragma once
// The MicroTouch controller built into the Samsung SyncMaster 173v monitor: the MT3000 set-up
// and report layout under its own name.

#include "serial/MicroTouchCommon/MicroTouchAsciiHandler.h"

class SyncMaster173vHandler : public microtouch::Handler {
public:
    explicit SyncMaster173vHandler(const char* device)
        : Handler(device, microtouch::kSyncMaster173v)
    {
    }
};
