#include "usb/ZorlanDefaultUsbHandler/ZorlanDefaultUsbHandler.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "usb/HidDefaultCommon/HidDefaultSteps.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "ZorlanDefaultUSBHandler_HID";

// Full usages (page in the high half).
enum : uint32_t {
    kUsageX = 0x00010030,
    kUsageY = 0x00010031,
    kUsageButton1 = 0x00090001,
    kUsageTipSwitch = 0x000D0042,
    kUsageDeviceConfiguration = 0x000D000E,
    kUsageDeviceSettings = 0x000D0023,
};

// SET_REPORT of the Device Settings feature report: device mode single input, device 0.
enum : uint8_t {
    kClassInterfaceOut = 0x21,
    kSetReport = 0x09,
    kModeSingleInput = 0x01,
    kDeviceIdentifier = 0x00,
};
const uint16_t kFeatureReport = 0x0300;
const uint16_t kSettingsInterface = 1;
const uint16_t kSettingsLength = 3;

bool isTouchUsage(uint32_t usage) { return usage == kUsageButton1 || usage == kUsageTipSwitch; }

}  // namespace

ZorlanDefaultUsbHandler::ZorlanDefaultUsbHandler(const char* name)
    : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
}

ZorlanDefaultUsbHandler::~ZorlanDefaultUsbHandler() = default;

void ZorlanDefaultUsbHandler::forgetFields()
{
    m_xField = m_yField = m_touchField = nullptr;
    m_refresh.clear();
}

bool ZorlanDefaultUsbHandler::InitTouchHandler(DeviceInfoPtr& device)
{
    const hid_default::Bound bound = hid_default::bind(device, m_device, m_device_id, m_device_ep,
                                                       m_reportSize, m_lastReport, kTag);
    if (bound == hid_default::Bound::Refused)
        return false;
    // A new descriptor drops the fields learnt from the reports of the old one.
    forgetFields();
    uint32_t length = 0;
    const unsigned char* descriptor = bound == hid_default::Bound::Ready
                                          ? hid_default::reportDescriptor(m_device, length)
                                          : nullptr;
    m_parser.parseReportDescriptor(descriptor, length);
    if (bound == hid_default::Bound::Ready)
        switchToSingleInput();
    return true;
}

// A digitizer declares its modes in a Device Configuration collection; the first Device
// Settings entry there names the feature report that sets the mode.
void ZorlanDefaultUsbHandler::switchToSingleInput()
{
    for (const HidReport::Collection& c : m_parser.collections()) {
        if (c.usage != kUsageDeviceConfiguration)
            continue;
        for (const HidReport::CollectionEntry& e : c.entries) {
            if (e.usage != kUsageDeviceSettings)
                continue;
            const uint8_t reportId = static_cast<uint8_t>(e.reportId);
            LECB request;
            memset(&request, 0, sizeof request);
            request.bmRequestType = kClassInterfaceOut;
            request.bRequest = kSetReport;
            request.wValue = static_cast<uint16_t>(kFeatureReport + reportId);
            request.wIndex = kSettingsInterface;
            request.wLength = kSettingsLength;
            request.data[0] = reportId;
            request.data[1] = kModeSingleInput;
            request.data[2] = kDeviceIdentifier;
            unsigned char reply[kSettingsLength] = {};
            Logger::Instance()->DiagnosticString(
                oidInput, 0, "[%s] single-input mode through feature report %d", kTag, reportId);
            m_device->Send_Setup(&request, reply);  // a device that refuses keeps its mode
            return;
        }
    }
}

// The fields come from the report's first contact, so that a report of several contacts is
// read from the one a single finger fills: the collection of the report's first X, Y or touch
// field. Within it the first X and the first Y, and of its Button 1 and Tip Switch fields the
// later one; a kind the contact lacks is taken from the first field of that kind elsewhere in
// the report. Fields learnt from earlier reports stay where this report has none.
void ZorlanDefaultUsbHandler::learn(const std::vector<HidReport::Field*>& fields)
{
    auto recognised = [](const HidReport::Field* f) {
        return f && (f->usage == kUsageX || f->usage == kUsageY || isTouchUsage(f->usage));
    };
    auto first = std::find_if(fields.begin(), fields.end(), recognised);
    if (first == fields.end())
        return;
    const int32_t contact = (*first)->collection;
    HidReport::Field* x = nullptr;
    HidReport::Field* y = nullptr;
    HidReport::Field* touch = nullptr;
    for (HidReport::Field* f : fields) {
        if (!recognised(f) || f->collection != contact)
            continue;
        if (f->usage == kUsageX && !x)
            x = f;
        else if (f->usage == kUsageY && !y)
            y = f;
        else if (isTouchUsage(f->usage))
            touch = f;
    }
    for (HidReport::Field* f : fields) {
        if (!recognised(f))
            continue;
        if (f->usage == kUsageX && !x)
            x = f;
        else if (f->usage == kUsageY && !y)
            y = f;
        else if (isTouchUsage(f->usage) && !touch)
            touch = f;
    }
    if (x)
        m_xField = x;
    if (y)
        m_yField = y;
    if (touch)
        m_touchField = touch;
    // Each field once, however many reports it took to learn them all.
    m_refresh.clear();
    for (HidReport::Field* f : {m_xField, m_yField, m_touchField})
        if (f && std::find(m_refresh.begin(), m_refresh.end(), f) == m_refresh.end())
            m_refresh.push_back(f);
    if (fieldsKnown())
        Logger::Instance()->DiagnosticString(
            oidInput, 0, "[%s] X, Y and touch fields learnt (reports %d, %d, %d; %u refreshed)",
            kTag, m_xField->reportId, m_yField->reportId, m_touchField->reportId,
            static_cast<unsigned>(m_refresh.size()));
}

int ZorlanDefaultUsbHandler::readData()
{
    const size_t capacity = static_cast<size_t>(packetCapacity() > 0 ? packetCapacity() : 0);
    const size_t want = m_reportSize < capacity ? m_reportSize : capacity;
    for (;;) {
        const ssize_t n = read(m_fd, m_packet, want);
        // A signal, or no report within the device's time-out: read again.
        if (n < 0 && (errno == EINTR || errno == ETIMEDOUT))
            continue;
        m_readLen = static_cast<int32_t>(n);
        if (n <= 0) {
            char text[128] = "end of file";
            const char* why = n < 0 ? strerror_r(errno, text, sizeof text) : text;
            Logger::Instance()->DiagnosticString(oidInput, 3, "[%s] Read data  exitted w/ error %s",
                                                 kTag, why);
            return 0;
        }
        const unsigned int length = static_cast<unsigned int>(n);
        if (fieldsKnown())
            m_parser.parseInputReport(m_packet, length, m_refresh);
        else
            learn(m_parser.parseInputReport(m_packet, length));
        if (hid_default::forwarding())
            usb::forward(*this, m_lastReport, m_packet, m_readLen, m_device_id, m_device_ep);
        processData();
    }
}

bool ZorlanDefaultUsbHandler::isTouchDown(const unsigned char* /*packet: decoded by the parser*/)
{
    return fieldsKnown() && m_touchField->value != 0;
}

GfPoint ZorlanDefaultUsbHandler::extractPosition(const unsigned char* /*packet*/)
{
    return GfPoint(m_xField ? m_xField->value : 0, m_yField ? m_yField->value : 0);
}

TP_USB_READY_ON_REPORT_DESCRIPTOR(ZorlanDefaultUsbHandler, m_driverReady)

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanDefaultUsbHandler, "[%s] Creating default USB/HID touch handler",
                            kTag)
