/*
 * Protocol 7 handler: the shared NextWindow/SMART base, switched to touch mode by sending mode
 * byte 0x00 and accepted only when the controller echoes 02 02 00.
 */
#include "usb/NWSMARTProtocol7UsbHandler/NWSMARTProtocol7UsbHandler.h"

#include "usb/NWSMARTProtocolBase/NWSMARTProtocol.h"
#include "usb/NWSMARTProtocolBase/PeLog.h"
#include "usb/UsbCommon/UsbPluginExport.h"

namespace {
constexpr const char* kPeUnit = "NWSMARTProtocol7UsbHandler";
constexpr const char* kDisplayName = "NextWindow/SMART Protocol 7 USB Handler";
}  // namespace

NWSMARTProtocol7UsbHandler::NWSMARTProtocol7UsbHandler(const char* name) : NWSMARTProtocolBase(name)
{
    useDefaultLayout();
}

bool NWSMARTProtocol7UsbHandler::PutDeviceIntoNextWindowTouchMode()
{
    uint8_t reply[nwsmart::kTouchModeLength];
    sendTouchMode(nwsmart::kProtocol7Mode, reply);
    PE_LOG("Send_Setup() returned 0x%02X, 0x%02X, 0x%02X", reply[0], reply[1], reply[2]);
    // A stalled request leaves the reply zeroed, 00 00 00, and that never matches the echo's
    // leading 02 02, so binding fails.
    return nwsmart::echoes(reply, nwsmart::kProtocol7Mode);
}

TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(NWSMARTProtocol7UsbHandler,
                                   PE_LOG("Creating a %s", kDisplayName))
