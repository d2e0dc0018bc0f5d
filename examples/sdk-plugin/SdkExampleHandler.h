#pragma once
// The example controller (SdkExampleProtocol.h): the handler asks it to report at start,
// then the host's default framing reads its packets.

#include "contract/TouchHandler.h"

class SdkExampleHandler : public ZorlanTouchHandler {
public:
    explicit SdkExampleHandler(const char* device);

    bool inSync(const unsigned char* packet) override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
};
