#pragma once
// eGalax 0EEF:7200 touch controllers: X, Y and the touch come from the report descriptor,
// and the status byte (the report's second byte) settles a release the touch field may miss:
// after a report with status 0x81, status 0x81 is touching and 0x80 released, whatever the
// touch field says.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultTargets.h"

class Zorlan_0EEF_7200 : public ZorlanUSBTouchHandler {
public:
    explicit Zorlan_0EEF_7200(const char* name);
    ~Zorlan_0EEF_7200() override;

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
