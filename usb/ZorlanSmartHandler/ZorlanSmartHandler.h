#pragma once
// SMART ID350/ID370 (build A) and ID422w (build B) touch controllers: fixed-layout reports of
// id 2 (SmartHidCommon/SmartHidReport.h). One source, two plug-in files: ZorlanSmartHandler_A
// reads 8-bit coordinates and the touch bits of byte 4, ZorlanSmartHandler_B 16-bit
// coordinates and the touch flags of bytes 1 and 7.

#include "contract/USBTouchHandler.h"

class ZorlanSmartHandler : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanSmartHandler(const char* name);
    ~ZorlanSmartHandler() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    int local_handler(LECB* request, int* fds, int port) override;
    int passthru_handler(LECB* request, int* fds, unsigned char* buffer) override;

    // Switches the controller to pen mode; from then on the PC cannot switch it back.
    void setPenMode();

private:
    uint8_t m_penMode;  // the pen-mode request was sent (shared with the pass-through threads)
};
