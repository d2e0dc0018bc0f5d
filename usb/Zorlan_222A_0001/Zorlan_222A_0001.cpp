/*
 * A default HID handler whose only logic of its own is readData. It loops reading reports and
 * retries at once on Retry. It counts consecutive failed reads in a plug-in-wide counter, which
 * the constructor resets and each good report clears. On the ninth failure in a row it logs and
 * returns 0. Each report read is forwarded when hid_default::forwarding() says so, then handed to
 * processData.
 */
#include "usb/Zorlan_222A_0001/Zorlan_222A_0001.h"

#include "usb/HidDefaultCommon/HidDefaultSteps.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "Zorlan_222A_0001_HID";

// Failed reads in a row (time-outs aside) after which the reader gives up.
const int32_t kFailedReadsToEnd = 9;
// Consecutive failed reads, shared by every handler of this plug-in; written whole.
int32_t failedReads = 0;

}  // namespace

Zorlan_222A_0001::Zorlan_222A_0001(const char* name) : ZorlanUSBTouchHandler(name), m_driverReady{}
{
    Steps::construct(*this);
    // Each new handler clears the shared count, so failures left by an earlier handler do not
    // shorten this one's run.
    usb::storeFlag(failedReads, int32_t(0));
}

Zorlan_222A_0001::~Zorlan_222A_0001() = default;

bool Zorlan_222A_0001::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, device, kTag);
}

int Zorlan_222A_0001::readData()
{
    for (;;) {
        switch (usb::readReport(m_fd, m_packet, m_reportSize, packetCapacity(), m_readLen)) {
        case usb::Read::Retry:
            continue;
        case usb::Read::Failed: {
            const int32_t failed = usb::loadFlag(failedReads) + 1;
            usb::storeFlag(failedReads, failed);
            // With kFailedReadsToEnd at 9, failures 1 to 8 read again at once and the ninth in a
            // row ends the loop.
            if (failed < kFailedReadsToEnd)
                continue;
            usb::logReadFailure(kTag, m_readLen);
            return 0;
        }
        case usb::Read::Report:
            usb::storeFlag(failedReads, int32_t(0));
            break;
        }
        if (hid_default::forwarding())
            usb::forward(*this, m_lastReport, m_packet, m_readLen, m_device_id, m_device_ep);
        processData();
    }
}

bool Zorlan_222A_0001::isTouchDown(const unsigned char* packet)
{
    return Steps::touchValue(*this, packet) != 0;
}

GfPoint Zorlan_222A_0001::extractPosition(const unsigned char* packet)
{
    return Steps::position(*this, packet);
}

TP_USB_READY_ON_REPORT_DESCRIPTOR(Zorlan_222A_0001, m_driverReady)

TP_EXPORT_USB_TOUCH_HANDLER(Zorlan_222A_0001, "[%s] Creating default USB/HID touch handler", kTag)
