#include "usb/ZorlanDefaultUsbHandler1/ZorlanDefaultUsbHandler1.h"

#include <string.h>

#include "usb/HidDefaultCommon/HidDefaultSteps.h"
#include "usb/UsbCommon/ReaderLoop.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "ZorlanDefaultUsbHandler1_HID";

// Shared by every handler of this plug-in.
const int kTouchTimer = 686;
const long kReleaseAfterMs = 500;

// The made-up release: the first bytes of the packet all this value (a status of 0x31 is no
// touch).
const unsigned char kReleaseByte = 0x31;
const size_t kReleaseLength = 10;

bool touchingStatus(uint8_t status) { return status == 0x88 || status == 0x89 || status == 0x03; }

}  // namespace

ZorlanDefaultUsbHandler1::ZorlanDefaultUsbHandler1(const char* name)
    : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
    hid_default::LiveHandlers::enter(this);
}

ZorlanDefaultUsbHandler1::~ZorlanDefaultUsbHandler1()
{
    // Waits for a release being made up on the timer's thread; none starts afterwards.
    hid_default::LiveHandlers::remove(this);
    timerStop(kTouchTimer);
}

bool ZorlanDefaultUsbHandler1::InitTouchHandler(DeviceInfoPtr& device)
{
    return hid_default::bindTargets(device, m_device, m_device_id, m_device_ep, m_reportSize,
                                    m_lastReport, m_targets, kTag);
}

int ZorlanDefaultUsbHandler1::readData()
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

void ZorlanDefaultUsbHandler1::timerDone(int timer)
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

bool ZorlanDefaultUsbHandler1::isTouchDown(const unsigned char* packet)
{
    m_targets.touchValue(packet, m_length);  // resolves the touch target; the status decides
    if (isTimerRunning(kTouchTimer))
        timerStop(kTouchTimer);
    const bool down = packet && m_length >= 2 && touchingStatus(packet[1]);
    if (down)
        timerStart(kReleaseAfterMs, false, kTouchTimer);
    Logger::Instance()->DiagnosticString(oidInput, 0, "[%s] Touch state: %x", kTag, down ? 1 : 0);
    return down;
}

GfPoint ZorlanDefaultUsbHandler1::extractPosition(const unsigned char* packet)
{
    // The made-up release holds no position of its own.
    if (!m_faking)
        m_lastPosition = m_targets.position(packet, m_length);
    return m_lastPosition;
}

bool ZorlanDefaultUsbHandler1::deviceReady(int port)
{
    return hid_default::ready(m_driverReady, port);
}

int ZorlanDefaultUsbHandler1::local_handler(LECB* request, int* /*fds*/, int port)
{
    return usb::watchReportDescriptor(
        request, port, m_driverReady,
        "virtual int ZorlanDefaultUsbHandler1::local_handler(LECB*, int*, int)");
}

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanDefaultUsbHandler1, "[%s] Creating default USB/HID touch handler",
                            kTag)
