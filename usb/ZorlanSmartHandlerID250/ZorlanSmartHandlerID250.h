#pragma once
// SMART ID250 touch controllers (0B8C:0038): 8-byte reports of id 2, touching while byte 1 is
// 0xE8, 8-bit coordinates in bytes 2 and 5 (SmartHidCommon/SmartHidReport.h).

#include "contract/USBTouchHandler.h"

class ZorlanSmartHandlerID250 : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanSmartHandlerID250(const char* name);
    ~ZorlanSmartHandlerID250() override;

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
