/*
 * Reads reports from an eGalax controller and turns each one into a touch through the shared
 * HID-default steps. Construction, binding and decoding are all handed to Steps. readData loops
 * forever and pauses before every read. When a report arrives it is forwarded to the PC if
 * forwarding is on, then given to processData, which decodes that same packet through isTouchDown
 * and extractPosition. The loop returns 0 only after a failed read, once the failure has been
 * logged.
 */
#include "usb/ZorlanEGalaxUsbHandler/ZorlanEGalaxUsbHandler.h"

#include <unistd.h>

#include "usb/HidDefaultCommon/HidDefaultSteps.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "ZorlanEGalaxUSBHandler_HID";

// The pause before every read.
const useconds_t kReadPauseUs = 2000;

}  // namespace

ZorlanEGalaxUsbHandler::ZorlanEGalaxUsbHandler(const char* name)
    : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    Steps::construct(*this);
}

ZorlanEGalaxUsbHandler::~ZorlanEGalaxUsbHandler() = default;

bool ZorlanEGalaxUsbHandler::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, device, kTag);
}

int ZorlanEGalaxUsbHandler::readData()
{
    for (;;) {
        // The pause comes before every read, retries included, so a run of retries is paced at 2
        // ms instead of spinning.
        usleep(kReadPauseUs);
        switch (usb::readReport(m_fd, m_packet, m_reportSize, packetCapacity(), m_readLen)) {
        case usb::Read::Retry:
            continue;
        case usb::Read::Failed:
            usb::logReadFailure(kTag, m_readLen);
            return 0;
        case usb::Read::Report:
            break;
        }
        // Forwarding comes before processData and sends the packet and length just read.
        if (hid_default::forwarding())
            usb::forward(*this, m_lastReport, m_packet, m_readLen, m_device_id, m_device_ep);
        processData();
    }
}

bool ZorlanEGalaxUsbHandler::isTouchDown(const unsigned char* packet)
{
    return Steps::touchValue(*this, packet) != 0;
}

GfPoint ZorlanEGalaxUsbHandler::extractPosition(const unsigned char* packet)
{
    return Steps::position(*this, packet);
}

TP_USB_READY_ON_REPORT_DESCRIPTOR(ZorlanEGalaxUsbHandler, m_driverReady)

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanEGalaxUsbHandler, "[%s] Creating default USB/HID touch handler",
                            kTag)
