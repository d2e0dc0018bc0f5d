#pragma once
// HID touch controllers whose reports tell a touch apart in the second byte, debounced: the
// Sharp 702B (04DD:94C5). The first report after a quiet spell is decided on its second byte
// (exactly 1: touching) and opens a 30 ms window; within it, reports are decided on their
// button (or tip switch). X and Y come from the report descriptor.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultTargets.h"

class ZorlanDefaultUsbHandler3 : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanDefaultUsbHandler3(const char* name);
    ~ZorlanDefaultUsbHandler3() override;

    int readData() override;
    void timerDone(int timer) override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    bool deviceReady(int port) override;
    int local_handler(LECB* request, int* fds, int port) override;

private:
    uint8_t m_driverReady[4];  // per pass-through port: the PC fetched the report descriptor
    hid_default::Targets m_targets;
};
