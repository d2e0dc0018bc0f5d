#pragma once
// Ilitek touch controllers (222A:0001): X, Y and a button (or tip switch) read out of every
// report. The controller's link drops reads now and then: eight failed reads in a row are
// read again at once, the ninth ends the reader.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultTargets.h"

class Zorlan_222A_0001 : public ZorlanUSBTouchHandler {
public:
    explicit Zorlan_222A_0001(const char* name);
    ~Zorlan_222A_0001() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    bool deviceReady(int port) override;
    int local_handler(LECB* request, int* fds, int port) override;

private:
    uint8_t m_driverReady[4];  // per pass-through port: the PC fetched the report descriptor
    hid_default::Targets m_targets;
};
