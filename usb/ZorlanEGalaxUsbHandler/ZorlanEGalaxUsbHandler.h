#pragma once
// eGalax USB touch controllers that report through an ordinary HID report descriptor (the
// eGalax default 0EEF:0001): X, Y and a button (or tip switch) read out of every report. The
// reader pauses 2 ms before every read.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultTargets.h"

class ZorlanEGalaxUsbHandler : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanEGalaxUsbHandler(const char* name);
    ~ZorlanEGalaxUsbHandler() override;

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
