#pragma once
// HID touch controllers that tell a touch by a status byte, the report's second byte (0x88,
// 0x89 or 0x03: touching), and send nothing when the finger lifts: a touch report not followed
// by another within 500 ms is released by the handler itself. X and Y come from the report
// descriptor.
//
// The release is made up on the timer's thread: it fills m_packet and decodes it under the
// same lock as the reader's hand-over of each report (usb::PacketHandover), so neither ever
// decodes the other's half-written packet. A made-up release is never a touch, and it is
// reported where the finger was last seen.

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/HidDefaultTargets.h"
#include "usb/UsbCommon/PacketHandover.h"

class ZorlanDefaultUsbHandler1 : public ZorlanUSBTouchHandler {
public:
    explicit ZorlanDefaultUsbHandler1(const char* name);
    ~ZorlanDefaultUsbHandler1() override;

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
    // The reader and the made-up release take turns on m_packet; what follows is only used
    // under the hand-over's lock.
    usb::PacketHandover m_handover;
    size_t m_length = 0;     // bytes of the report in m_packet
    bool m_faking = false;   // m_packet holds a made-up release
    GfPoint m_lastPosition;  // of the last real report decoded
};
