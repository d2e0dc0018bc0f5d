/*
 * Binding steps shared by the HID default handlers, and the record of live handlers that their
 * release timers consult. bind() reports one of three outcomes, which bindTargets() turns into a
 * yes or no before preparing the query targets over reportDescriptor()'s bytes. LiveHandlers keeps
 * handler addresses in one static vector under one static mutex. enter(), remove() and
 * whileAlive() all take that mutex, so a removal waits for a callback in progress.
 */
#include "usb/HidDefaultCommon/HidDefaultSteps.h"

#include <algorithm>
#include <new>
#include <vector>

#include "contract/PHALKeeper.h"
#include "contract/ZorlanRawUSBDevice.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "util/Logger.h"

namespace hid_default {

Bound bind(const DeviceInfoPtr& device, DeviceInfoPtr& bound, int32_t& deviceId, int32_t& endpoint,
           uint32_t& reportSize, boost::shared_ptr<unsigned char[]>& lastReport, const char* tag)
{
    // A refused device returns before anything is logged or sized.
    if (!usb::bind(device, bound, deviceId, endpoint, tag))
        return Bound::Refused;
    reportSize = bound->touch_report_size();
    Logger::Instance()->DiagnosticString(oidInput, 0, "[%s] Default/HID Handler %d", tag, deviceId);
    if (reportSize == 0) {
        Logger::Instance()->DiagnosticString(
            oidInput, 3, "No report descriptor present -- must not be a HID device");
        return Bound::NoReportDescriptor;
    }
    // The () zero-fills the copy, for example eight zero bytes for an eight-byte report. With size
    // 0 this line is not reached and the copy is left as it was.
    lastReport.reset(new unsigned char[reportSize]());
    return Bound::Ready;
}

bool bindTargets(const DeviceInfoPtr& device, DeviceInfoPtr& bound, int32_t& deviceId,
                 int32_t& endpoint, uint32_t& reportSize,
                 boost::shared_ptr<unsigned char[]>& lastReport, Targets& targets, const char* tag)
{
    switch (bind(device, bound, deviceId, endpoint, reportSize, lastReport, tag)) {
    case Bound::Refused:
        return false;
    case Bound::NoReportDescriptor:
        targets.clear();  // nothing of an earlier binding is decoded
        return true;
    case Bound::Ready:
        break;
    }
    uint32_t length = 0;
    const unsigned char* descriptor = reportDescriptor(bound, length);
    return targets.prepare(descriptor, length);
}

const unsigned char* reportDescriptor(const DeviceInfoPtr& device, uint32_t& length)
{
    // Length is cleared first so that every null return comes with length 0.
    length = 0;
    if (!device || !device->getDevicePort())
        return nullptr;
    const PHUB_DEVICEPORT& port = *device->getDevicePort();
    return port.reportDescriptor(port.touch_if, &length);
}

bool forwarding() { return PHALKeeper::Instance()->getInputManager()->getForwardReports(); }

namespace {

// The plug-in's handlers are all gone before the plug-in is unloaded and these with it.
std::vector<const void*>& liveRecord()
{
    static std::vector<const void*> record;
    return record;
}

}  // namespace

std::mutex& LiveHandlers::lock()
{
    static std::mutex mutex;
    return mutex;
}

bool LiveHandlers::contains(const void* handler)
{
    const std::vector<const void*>& live = liveRecord();
    return std::find(live.begin(), live.end(), handler) != live.end();
}

void LiveHandlers::enter(const void* handler)
{
    std::lock_guard<std::mutex> hold(lock());
    liveRecord().push_back(handler);
}

void LiveHandlers::remove(const void* handler)
{
    std::lock_guard<std::mutex> hold(lock());
    std::vector<const void*>& live = liveRecord();
    // Erases every entry equal to the handler, so a handler entered twice is removed in one call.
    live.erase(std::remove(live.begin(), live.end(), handler), live.end());
}

}  // namespace hid_default
