/*
 * Reads HID reports through the shared hid_default steps and decides each touch from the report's
 * status byte alone. Binding, reading, the made-up release and positions all come from Steps.
 * isTouchDown hands every decision to the release timer, and timerDone makes up the release when
 * that timer runs out.
 */
#include "usb/ZorlanDefaultUsbHandler1/ZorlanDefaultUsbHandler1.h"

#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "ZorlanDefaultUsbHandler1_HID";

// The made-up release's status, 0x31, is none of these: no touch.
bool touchingStatus(uint8_t status) { return status == 0x88 || status == 0x89 || status == 0x03; }

}  // namespace

ZorlanDefaultUsbHandler1::ZorlanDefaultUsbHandler1(const char* name)
    : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    Steps::constructReleasing(*this);
}

ZorlanDefaultUsbHandler1::~ZorlanDefaultUsbHandler1() { Steps::destroyReleasing(*this); }

bool ZorlanDefaultUsbHandler1::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, device, kTag);
}

int ZorlanDefaultUsbHandler1::readData() { return Steps::readHandedOver(*this, kTag); }

void ZorlanDefaultUsbHandler1::timerDone(int timer) { Steps::fakeRelease(*this, timer); }

bool ZorlanDefaultUsbHandler1::isTouchDown(const unsigned char* packet)
{
    const size_t length = m_release.length;
    m_targets.touchValue(packet, length);  // resolves the touch target; the status decides
    // A report under two bytes has no status byte and counts as no touch, so a lone 0x01 logs
    // Touch state: 0.
    const bool down = packet && length >= 2 && touchingStatus(packet[1]);
    // Runs on every decision, not only on touches, so a no-touch report also reaches the release
    // timer.
    Steps::restartReleaseTimer(*this, down);
    Logger::Instance()->DiagnosticString(oidInput, 0, "[%s] Touch state: %x", kTag, down ? 1 : 0);
    return down;
}

GfPoint ZorlanDefaultUsbHandler1::extractPosition(const unsigned char* packet)
{
    return Steps::releasePosition(*this, packet);
}

TP_USB_READY_ON_REPORT_DESCRIPTOR(ZorlanDefaultUsbHandler1, m_driverReady)

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanDefaultUsbHandler1, "[%s] Creating default USB/HID touch handler",
                            kTag)
