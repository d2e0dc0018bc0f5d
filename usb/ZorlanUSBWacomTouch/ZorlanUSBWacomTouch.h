#pragma once
// Wacom Cintiq pen displays (20WSX, 21UX): the pen is the panel's touch. The Cintiq's pen
// reports and what both Wacom handlers share are in usb/WacomUsbCommon.

#include "contract/USBTouchHandler.h"
#include "usb/WacomUsbCommon/WacomTablet.h"

class ZorlanUSBWacomTouch : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanUSBWacomTouch(const char* name);
    ~ZorlanUSBWacomTouch() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    // The pen's position; a report without one gives the last known position.
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    int local_handler(LECB* request, int* fds, int port) override;
    int passthru_handler(LECB* request, int* fds, unsigned char* data) override;

    // The three pen-mode requests (WacomReport.h).
    void setPenMode();
    void setPenMode1();
    void setPenMode2();

private:
    friend struct wacom::Steps<ZorlanUSBWacomTouch>;
    typedef wacom::Steps<ZorlanUSBWacomTouch> Steps;

    bool m_penModeSet;
    bool m_penMode1Set;
    bool m_penMode2Set;
    // The last position a report carried. Each tablet keeps its own: two Cintiqs on one panel
    // must not lift the pen at each other's position.
    GfPoint m_lastPosition;
};
