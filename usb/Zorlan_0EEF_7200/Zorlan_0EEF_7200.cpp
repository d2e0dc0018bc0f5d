/*
 * Binds a default HID handler to the eGalax controller, and decides touch-down from both the
 * descriptor's touch field and the report's status byte. Construction, binding, reading and
 * position all go through the shared Steps helpers. Only isTouchDown adds logic: it keeps the
 * previous status byte in one namespace variable that every handler of the plug-in reads and
 * overwrites.
 */
#include "usb/Zorlan_0EEF_7200/Zorlan_0EEF_7200.h"

#include "usb/HidDefaultCommon/HidDefaultSteps.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "Zorlan_0EEF_7200";

enum : uint8_t {
    kStatusTouching = 0x81,
    kStatusReleased = 0x80,
};

// The status byte of the report decided last, by any handler of this plug-in; written whole.
uint8_t previousStatus = 0;

}  // namespace

Zorlan_0EEF_7200::Zorlan_0EEF_7200(const char* name) : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    Steps::construct(*this);
}

Zorlan_0EEF_7200::~Zorlan_0EEF_7200() = default;

bool Zorlan_0EEF_7200::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, device, kTag);
}

int Zorlan_0EEF_7200::readData() { return Steps::readData(*this, kTag); }

bool Zorlan_0EEF_7200::isTouchDown(const unsigned char* packet)
{
    const size_t length = hid_default::reportLength(m_readLen, packetCapacity());
    const int v = m_targets.touchValue(packet, length);
    // A report too short for a status byte has none.
    const uint8_t status = packet && length >= 2 ? packet[1] : 0;
    // This report's status becomes the previous one for the next call, from this or any other
    // handler, even when the pair decides nothing. A short report stores 0, which breaks any 0x81
    // pair.
    const uint8_t previous = usb::loadFlag(previousStatus);
    usb::storeFlag(previousStatus, status);
    if (previous == kStatusTouching && status == kStatusReleased)
        return false;
    if (previous == kStatusTouching && status == kStatusTouching)
        return true;
    return v != 0;
}

GfPoint Zorlan_0EEF_7200::extractPosition(const unsigned char* packet)
{
    return Steps::position(*this, packet);
}

TP_USB_READY_ON_REPORT_DESCRIPTOR(Zorlan_0EEF_7200, m_driverReady)

TP_EXPORT_USB_TOUCH_HANDLER(Zorlan_0EEF_7200, "[%s] Creating default USB/HID touch handler", kTag)
