#include "usb/ZorlanDefaultUsbHandler3/ZorlanDefaultUsbHandler3.h"

#include "usb/HidDefaultCommon/HidDefaultSteps.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "ZorlanDefaultUsbHandler3_HID";

using hid_default::kTouchTimer;  // shared by every handler of this plug-in
const long kDebounceMs = 30;
// Set by the first report after the window closed, cleared when the window's timer runs out;
// written whole from the reader's and the timer's threads.
uint8_t debounceTouch = 0;
uint8_t touchTimerOpen = 0;

}  // namespace

ZorlanDefaultUsbHandler3::ZorlanDefaultUsbHandler3(const char* name)
    : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    Steps::construct(*this);
    Logger::Instance()->DiagnosticString(
        oidInput, 0, "constructor called, debounceTouch = false %d", usb::loadFlag(debounceTouch));
    usb::storeFlag(debounceTouch, uint8_t(0));
}

ZorlanDefaultUsbHandler3::~ZorlanDefaultUsbHandler3() = default;

bool ZorlanDefaultUsbHandler3::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, device, kTag);
}

int ZorlanDefaultUsbHandler3::readData() { return Steps::readData(*this, kTag); }

bool ZorlanDefaultUsbHandler3::isTouchDown(const unsigned char* packet)
{
    const size_t length = hid_default::reportLength(m_readLen, packetCapacity());
    const int v = m_targets.touchValue(packet, length);
    if (usb::loadFlag(debounceTouch) || usb::loadFlag(touchTimerOpen))
        return v != 0;
    // The first report after the window closed opens the next one and is decided on its
    // second byte alone.
    timerStart(kDebounceMs, false, kTouchTimer);
    usb::storeFlag(debounceTouch, uint8_t(1));
    usb::storeFlag(touchTimerOpen, uint8_t(1));
    return packet && length >= 2 && packet[1] == 1;
}

GfPoint ZorlanDefaultUsbHandler3::extractPosition(const unsigned char* packet)
{
    return Steps::position(*this, packet);
}

void ZorlanDefaultUsbHandler3::timerDone(int timer)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "timerDone ZorlanDefaultHandler3");
    if (timer != kTouchTimer)
        return;
    usb::storeFlag(debounceTouch, uint8_t(0));
    usb::storeFlag(touchTimerOpen, uint8_t(0));
    Logger::Instance()->DiagnosticString(oidInput, 0, "------ touchTimer expired --- %d",
                                         usb::loadFlag(debounceTouch));
    if (isTimerRunning(kTouchTimer))
        timerStop(kTouchTimer);
}

TP_USB_READY_ON_REPORT_DESCRIPTOR(ZorlanDefaultUsbHandler3, m_driverReady)

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanDefaultUsbHandler3, "[%s] Creating default USB/HID touch handler",
                            kTag)
