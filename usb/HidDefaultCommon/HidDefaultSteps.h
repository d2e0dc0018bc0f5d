#pragma once
// What the seven HID default handlers do alike, written once: binding to the raw device, the
// forwarding gate and, for the handlers whose timer fakes a release, keeping that timer off a
// handler that is being destroyed. The handlers that read through query targets call them
// through hid_default::Steps (HidDefaultHandler.h); their ready flags are
// TP_USB_READY_ON_REPORT_DESCRIPTOR (usb/UsbCommon/UsbHandlerClass.h).

#include <stddef.h>
#include <stdint.h>

#include <mutex>

#include <boost/shared_ptr.hpp>

#include "contract/DeviceInfoPtr.h"
#include "usb/HidDefaultCommon/HidDefaultTargets.h"

namespace hid_default {

enum class Bound {
    Refused,             // no device, or one without a port record: binding fails
    NoReportDescriptor,  // bound, but the touch interface has no report descriptor
    Ready,               // bound; m_reportSize and the report copy are set
};

// The binding steps every HID default handler starts with: keep the device, take its id and
// touch endpoint, log "[<tag>] Default/HID Handler <id>", take the report size from the device
// and, when it has one, make `lastReport` a new array of that many bytes. A device whose touch
// interface has no report descriptor logs "No report descriptor present -- must not be a HID
// device" and is bound without anything to decode.
Bound bind(const DeviceInfoPtr& device, DeviceInfoPtr& bound, int32_t& deviceId, int32_t& endpoint,
           uint32_t& reportSize, boost::shared_ptr<unsigned char[]>& lastReport, const char* tag);

// The whole binding of the handlers that read their reports through query targets: bind(),
// then the targets prepared over the touch interface's report descriptor. False when the
// device is refused or declares no button; true, with nothing to decode, when it has no
// report descriptor.
bool bindTargets(const DeviceInfoPtr& device, DeviceInfoPtr& bound, int32_t& deviceId,
                 int32_t& endpoint, uint32_t& reportSize,
                 boost::shared_ptr<unsigned char[]>& lastReport, Targets& targets, const char* tag);

// The HID report descriptor of the bound device's touch interface; null (length 0) when there
// is none.
const unsigned char* reportDescriptor(const DeviceInfoPtr& device, uint32_t& length);

// Bytes of the report in the packet that the decoders may read: the length of the last read,
// never more than the packet holds, 0 after a failed read.
inline size_t reportLength(int32_t readLen, int capacity)
{
    if (readLen <= 0 || capacity <= 0)
        return 0;
    return static_cast<size_t>(readLen < capacity ? readLen : capacity);
}

// The gate of the reader loops: the input manager asks for raw reports to be forwarded.
bool forwarding();

// Handlers whose timer fakes a release: the timer's callback runs on the host's timer thread
// and may still be on its way into a handler when that handler is destroyed (the framework
// waits for it only after the handler's own members are gone). Each such handler is entered
// here by its constructor and removed first thing in its destructor; the callback does its
// work only through whileAlive(), which holds off the removal until the work is done and
// skips the work of a handler already removed. One record per plug-in.
class LiveHandlers {
public:
    static void enter(const void* handler);
    static void remove(const void* handler);
    // Runs `work` while `handler` cannot be removed; false (nothing run) once it was.
    template <class Work>
    static bool whileAlive(const void* handler, Work work)
    {
        std::lock_guard<std::mutex> hold(lock());
        if (!contains(handler))
            return false;
        work();
        return true;
    }

private:
    static std::mutex& lock();
    static bool contains(const void* handler);  // under lock()
};

}  // namespace hid_default
