#pragma once
// Wacom DTU pen displays (DTU-2231, DTU-1631): the pen is the panel's touch. The DTU's pen
// reports and what both Wacom handlers share are in usb/WacomUsbCommon.

#include "contract/USBTouchHandler.h"
#include "usb/WacomUsbCommon/WacomTablet.h"

class ZorlanUSBWacomDTUTouch : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanUSBWacomDTUTouch(const char* name);
    ~ZorlanUSBWacomDTUTouch() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    int local_handler(LECB* request, int* fds, int port) override;
    int passthru_handler(LECB* request, int* fds, unsigned char* data) override;

    // The three pen-mode requests (WacomReport.h).
    void setPenMode();
    void setPenMode1();
    void setPenMode2();

private:
    friend struct wacom::Steps<ZorlanUSBWacomDTUTouch>;
    typedef wacom::Steps<ZorlanUSBWacomDTUTouch> Steps;

    bool m_penModeSet;
    bool m_penMode1Set;
    bool m_penMode2Set;
};
