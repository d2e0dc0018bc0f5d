#pragma once
// EZScreen/DWAV analog-resistive controllers (AnalogProtocol.h). The handler decodes the
// controller's reports for the panel and answers the PC's vendor packets (diagnostic, firmware
// version, controller type) with response packets on the port's data descriptor. It never
// posts raw reports to the host.

#include <stddef.h>

#include "contract/USBTouchHandler.h"

class ZorlanUSBAnalogTouch : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanUSBAnalogTouch(const char* name);
    ~ZorlanUSBAnalogTouch() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    int local_handler(LECB* request, int* fds, int port) override;
};
