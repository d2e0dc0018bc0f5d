#pragma once
// Elo TouchSystems IntelliTouch USB controllers (04E7:0022): fixed eight-byte reports
// (IntelliTouchReport.h), forwarded to the PC while the input manager asks for it.

#include "contract/USBTouchHandler.h"

class EloIntelliTouchDefaultUsbHandler : public ZorlanUSBTouchHandler {
public:
    explicit EloIntelliTouchDefaultUsbHandler(const char* name);
    ~EloIntelliTouchDefaultUsbHandler() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    bool deviceReady(int port) override;
    int local_handler(LECB* request, int* fds, int port) override;

private:
    uint8_t m_driverReady[4];  // per pass-through port: the PC fetched the report descriptor
};
