#pragma once
// 3M/MicroTouch ExII controllers (ExIIProtocol.h). Besides decoding touches for the panel,
// the handler stands in for the controller towards a PC on the pass-through port: the PC's
// vendor requests are answered from what the handler read out of the controller when it was
// created, and never reach the controller; every other request goes to the controller. Raw
// reports go to the PC unless thin pass-through is on (it is from the start).

#include <stddef.h>

#include "contract/USBTouchHandler.h"
#include "usb/ZorlanUSBNECTouch/ExIIProtocol.h"

class ZorlanUSBNECTouch : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanUSBNECTouch(const char* name);
    ~ZorlanUSBNECTouch() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;
    int local_handler(LECB* request, int* fds, int port) override;
    int passthru_handler(LECB* request, int* fds, unsigned char* data) override;

    // Reads from the controller (vendor requests on the touch device's own descriptor).
    void getIdData();
    void getStatusData();
    void geReq2InitData();

private:
    // Runs one control transfer on the controller; afterwards the block's count holds the
    // bytes transferred or a negative error number.
    void controlRead(USBControlBlock& block);
    uint8_t firmware() const { return m_idData[exii::kFirmwareByte]; }
    // Answers the PC with `length` bytes of `block` (an IN answer) and returns 1.
    int acknowledge(LECB* request, const int* fds, const unsigned char* block, size_t length);
    int stall(LECB* request, const int* fds);

    bool m_touchLatch;
    unsigned char m_statusData[exii::kStatusBytes];
    unsigned char m_idData[exii::kIdBytes];
    unsigned char m_req2Data[exii::kReq2Bytes];
};
