// A SMART Podium 518 with firmware 0.10, which speaks protocol 6 (22-byte reports).
#include "usb/NWSMARTProtocolBase/testing/Podium518.h"

namespace {

struct NWSMARTProtocol6UsbHandlerEmulator : nwsmart::testing::Podium518 {
    NWSMARTProtocol6UsbHandlerEmulator() : Podium518(0x0010, 22) {}
};

}  // namespace

TP_REGISTER_USB_EMULATOR(NWSMARTProtocol6UsbHandler, NWSMARTProtocol6UsbHandlerEmulator);
