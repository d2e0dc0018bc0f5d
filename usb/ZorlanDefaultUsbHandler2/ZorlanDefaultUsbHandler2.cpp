#include "usb/ZorlanDefaultUsbHandler2/ZorlanDefaultUsbHandler2.h"

#include <string.h>

#include "usb/HidDefaultCommon/HidDefaultSteps.h"
#include "usb/UsbCommon/ReaderLoop.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "ZorlanDefaultUsbHandler2_HID";

// Shared by every handler of this plug-in.
const int kTouchTimer = 686;
const long kReleaseAfterMs = 500;

// The made-up release: the first bytes of the packet all this value.
const unsigned char kReleaseByte = 0x31;
const size_t kReleaseLength = 10;

}  // namespace

ZorlanDefaultUsbHandler2::ZorlanDefaultUsbHandler2(const char* name)
    : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
    hid_default::LiveHandlers::enter(this);
}

ZorlanDefaultUsbHandler2::~ZorlanDefaultUsbHandler2()
{
    // Waits for a release being made up on the timer's thread; none starts afterwards.
    hid_default::LiveHandlers::remove(this);
    timerStop(kTouchTimer);
}

bool ZorlanDefaultUsbHandler2::InitTouchHandler(DeviceInfoPtr& device)
{
    return hid_default::bindTargets(device, m_device, m_device_id, m_device_ep, m_reportSize,
                                    m_lastReport, m_targets, kTag);
}

int ZorlanDefaultUsbHandler2::readData()
{
    const usb::Reader reader{
        *this,        m_fd,      m_handover.buffer(), static_cast<int>(m_handover.capacity()),
        m_reportSize, m_readLen, m_lastReport,        m_device_id,
        m_device_ep};
    return usb::readReports(
        reader, kTag, [] { return usb::forwardIf(hid_default::forwarding()); },
        [this] {
            const size_t length = hid_default::reportLength(m_readLen, packetCapacity());
            m_handover.decode(m_packet, length, [this, length] {
                m_length = length;
                m_faking = false;
                processData();
            });
        });
}

void ZorlanDefaultUsbHandler2::timerDone(int timer)
{
    if (timer != kTouchTimer)
        return;
    hid_default::LiveHandlers::whileAlive(this, [this] {
        m_handover.fake([this] {
            // A touch report decoded since the timer ran out started it again: still touching.
            if (isTimerRunning(kTouchTimer))
                return;
            memset(m_packet, kReleaseByte, kReleaseLength);
            m_length = kReleaseLength;
            m_faking = true;
            processData();
            m_faking = false;
        });
    });
}

bool ZorlanDefaultUsbHandler2::isTouchDown(const unsigned char* packet)
{
    const int v = m_targets.touchValue(packet, m_length);
    if (isTimerRunning(kTouchTimer))
        timerStop(kTouchTimer);
    // Filler bytes may well read as a pressed button; the made-up release never is a touch.
    const bool down = !m_faking && v == 1;
    if (down)
        timerStart(kReleaseAfterMs, false, kTouchTimer);
    return down;
}

GfPoint ZorlanDefaultUsbHandler2::extractPosition(const unsigned char* packet)
{
    // The made-up release holds no position of its own.
    if (!m_faking)
        m_lastPosition = m_targets.position(packet, m_length);
    Logger::Instance()->DiagnosticString(oidInput, 0, "[%s] raw touch input x=%x, y=%x", kTag,
                                         m_lastPosition.x, m_lastPosition.y);
    return m_lastPosition;
}

bool ZorlanDefaultUsbHandler2::deviceReady(int port)
{
    return hid_default::ready(m_driverReady, port);
}

int ZorlanDefaultUsbHandler2::local_handler(LECB* request, int* /*fds*/, int port)
{
    return usb::watchReportDescriptor(
        request, port, m_driverReady,
        "virtual int ZorlanDefaultUsbHandler2::local_handler(LECB*, int*, int)");
}

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanDefaultUsbHandler2, "[%s] Creating default USB/HID touch handler",
                            kTag)
