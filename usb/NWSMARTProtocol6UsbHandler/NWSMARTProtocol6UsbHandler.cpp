/*
 * Handles NextWindow/SMART protocol 6 controllers on the shared protocol base: the constructor
 * picks the base's default layout, and touch mode is entered by sending the protocol 6 mode and
 * checking the reply against it.
 */
#include "usb/NWSMARTProtocol6UsbHandler/NWSMARTProtocol6UsbHandler.h"

#include "usb/NWSMARTProtocolBase/NWSMARTProtocol.h"
#include "usb/NWSMARTProtocolBase/PeLog.h"
#include "usb/UsbCommon/UsbPluginExport.h"

namespace {
constexpr const char* kPeUnit = "NWSMARTProtocol6UsbHandler";
constexpr const char* kDisplayName = "NextWindow/SMART Protocol 6 USB Handler";
}  // namespace

NWSMARTProtocol6UsbHandler::NWSMARTProtocol6UsbHandler(const char* name) : NWSMARTProtocolBase(name)
{
    useDefaultLayout();
}

bool NWSMARTProtocol6UsbHandler::PutDeviceIntoNextWindowTouchMode()
{
    uint8_t reply[nwsmart::kTouchModeLength];
    sendTouchMode(nwsmart::kProtocol6Mode, reply);
    PE_LOG("Send_Setup() returned 0x%02X, 0x%02X, 0x%02X", reply[0], reply[1], reply[2]);
    // Success rests only on the reply matched against the mode sent; the logged bytes do not
    // decide it.
    return nwsmart::echoes(reply, nwsmart::kProtocol6Mode);
}

// Each handler the export creates logs the display name.
TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(NWSMARTProtocol6UsbHandler,
                                   PE_LOG("Creating a %s", kDisplayName))
