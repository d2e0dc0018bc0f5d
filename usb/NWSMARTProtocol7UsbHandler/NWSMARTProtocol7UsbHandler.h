#pragma once
// NextWindow/SMART controllers with protocol 7 firmware: the protocol's base, switched to
// touch mode with mode byte 0x00.

#include "usb/NWSMARTProtocolBase/NWSMARTProtocolBase.h"

class NWSMARTProtocol7UsbHandler : public NWSMARTProtocolBase {
public:
    explicit NWSMARTProtocol7UsbHandler(const char* name);

    bool PutDeviceIntoNextWindowTouchMode() override;
};
