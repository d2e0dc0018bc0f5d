// A SMART Podium 518 with firmware 72.28, which speaks protocol 7 (54-byte reports).
#include "usb/NWSMARTProtocolBase/testing/Podium518.h"

namespace {

struct NWSMARTProtocol7UsbHandlerEmulator : nwsmart::testing::Podium518 {
    NWSMARTProtocol7UsbHandlerEmulator() : Podium518(0x7228, 54) {}
};

}  // namespace

TP_REGISTER_USB_EMULATOR(NWSMARTProtocol7UsbHandler, NWSMARTProtocol7UsbHandlerEmulator);
