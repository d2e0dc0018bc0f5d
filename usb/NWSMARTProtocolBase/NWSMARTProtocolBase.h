#pragma once
// NextWindow optical touch controllers and the SMART controllers that share their firmware
// protocol (NWSMARTProtocol.h). The base reads the reports, decodes touch and position from
// configurable byte positions and forwards raw reports to the PC while the input manager asks
// for it, sampling that wish at each touch transition; at binding it logs the touch endpoint's
// descriptor and switches the controller to touch mode, which each protocol's handler does
// with its own mode byte.

#include <stdint.h>

#include "contract/USBTouchHandler.h"
#include "usb/NWSMARTProtocolBase/NWSMARTProtocol.h"

class NWSMARTProtocolBase : public ZorlanUSBTouchHandler {
public:
    explicit NWSMARTProtocolBase(const char* name);
    ~NWSMARTProtocolBase() override;

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool InitTouchHandler(DeviceInfoPtr& device) override;

    // Switches the controller to touch mode; true when it echoed the request.
    virtual bool PutDeviceIntoNextWindowTouchMode() = 0;

protected:
    // The report layout's default byte positions.
    void useDefaultLayout();
    // Sends the touch-mode request with `mode`; `reply` takes the first bytes the device layer
    // handed back (zeros where it handed back nothing).
    void sendTouchMode(uint8_t mode, uint8_t (&reply)[nwsmart::kTouchModeLength]);

    bool m_touchState;     // touch state of the last report decoded
    bool m_forwardToPc;    // the input manager's forwarding wish at the last touch transition
    uint16_t m_touchByte;  // the report byte that carries the touch flag
    uint8_t m_touchMask;   // and its touch bits
    uint16_t m_xHighByte;
    uint16_t m_xLowByte;
    uint16_t m_yHighByte;
    uint16_t m_yLowByte;

private:
    // Bytes a report must hold for the layout to decode it.
    int32_t decodedBytes() const;
};
