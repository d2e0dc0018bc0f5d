#pragma once
// NextWindow/SMART controllers with protocol 6 firmware: the protocol's base, switched to
// touch mode with mode byte 0x33.

#include "usb/NWSMARTProtocolBase/NWSMARTProtocolBase.h"

class NWSMARTProtocol6UsbHandler : public NWSMARTProtocolBase {
public:
    explicit NWSMARTProtocol6UsbHandler(const char* name);

    bool PutDeviceIntoNextWindowTouchMode() override;
};
