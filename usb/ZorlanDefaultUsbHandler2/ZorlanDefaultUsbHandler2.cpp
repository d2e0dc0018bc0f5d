/*
 * Decides a touch from the descriptor's button or tip-switch value, and only when that value is
 * exactly 1. Binding, reading, the made-up release and positions are left to the shared
 * hid_default steps. isTouchDown feeds each decision to the release timer, and timerDone answers
 * that timer with the release.
 */
#include "usb/ZorlanDefaultUsbHandler2/ZorlanDefaultUsbHandler2.h"

#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {
constexpr const char* kTag = "ZorlanDefaultUsbHandler2_HID";
}

ZorlanDefaultUsbHandler2::ZorlanDefaultUsbHandler2(const char* name)
    : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    Steps::constructReleasing(*this);
}

ZorlanDefaultUsbHandler2::~ZorlanDefaultUsbHandler2() { Steps::destroyReleasing(*this); }

bool ZorlanDefaultUsbHandler2::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, device, kTag);
}

int ZorlanDefaultUsbHandler2::readData() { return Steps::readHandedOver(*this, kTag); }

void ZorlanDefaultUsbHandler2::timerDone(int timer) { Steps::fakeRelease(*this, timer); }

bool ZorlanDefaultUsbHandler2::isTouchDown(const unsigned char* packet)
{
    const int v = m_targets.touchValue(packet, m_release.length);
    // Filler bytes may well read as a pressed button; the made-up release never is a touch.
    const bool down = !m_release.faking && v == 1;
    Steps::restartReleaseTimer(*this, down);
    return down;
}

GfPoint ZorlanDefaultUsbHandler2::extractPosition(const unsigned char* packet)
{
    const GfPoint p = Steps::releasePosition(*this, packet);
    // Logs x and y in hex without a prefix, so 0x0123 and 0x0456 give x=123, y=456.
    Logger::Instance()->DiagnosticString(oidInput, 0, "[%s] raw touch input x=%x, y=%x", kTag, p.x,
                                         p.y);
    return p;
}

TP_USB_READY_ON_REPORT_DESCRIPTOR(ZorlanDefaultUsbHandler2, m_driverReady)

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanDefaultUsbHandler2, "[%s] Creating default USB/HID touch handler",
                            kTag)
