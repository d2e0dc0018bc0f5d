#pragma once
// IRTouch infrared touch frames (IRTouchReport.h). Raw reports go to the PC unless thin
// pass-through is on; the handler answers no request from the PC itself, it only notes when
// the PC's driver fetched the report descriptor.

#include "contract/USBTouchHandler.h"

class ZorlanIRTouchHandler : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanIRTouchHandler(const char* name);
    ~ZorlanIRTouchHandler() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    int local_handler(LECB* request, int* fds, int port) override;
};
