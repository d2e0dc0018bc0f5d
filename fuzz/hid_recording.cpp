// The hid-recorder reader (touchhost --replay): an arbitrary recording file, parsed; when it
// parses, the device it describes is built as touchhost builds it, and the host's port record
// and report size are made from it.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "contract/ZorlanRawUSBDevice.h"
#include "fuzz/support/Harness.h"
#include "host/hid/HidDescriptor.h"
#include "host/usb/DeviceDescriptors.h"
#include "host/usb/HidRecording.h"
#include "host/usb/PortRecord.h"
#include "util/Logger.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Logger::Instance()->setMask(oidAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::usb::HidRecording recording;
    std::string error;
    if (!host::usb::parseHidRecording(text, recording, &error)) {
        if (error.empty())
            fuzzsupport::fail("a recording refused without a reason");
        return 0;
    }
    uint64_t last = 0;
    for (const host::usb::RecordedReport& r : recording.reports) {
        if (r.microseconds < last)
            return 0;  // out of order: touchhost plays them as they come
        last = r.microseconds;
    }
    const host::usb::DeviceDescriptors d =
        host::usb::hidDevice(recording.vendor, recording.product, recording.descriptor);
    if (d.vendor() != recording.vendor || d.product() != recording.product)
        fuzzsupport::fail("the device built does not carry the recording's ids");
    host::usb::PortRecord record(d);
    if (!record.wellFormed())
        fuzzsupport::fail("the configuration built for a recording is malformed");
    ZorlanRawUSBDevice raw(1, record.port());
    (void)raw.touch_report_size();
    (void)hid::inputReportSize(recording.descriptor.data(), recording.descriptor.size());
    return 0;
}
