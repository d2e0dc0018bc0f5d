/*
 * Answers control requests for one port: run reads LECB blocks from the answer descriptor, serve
 * decides who answers each one, and complete writes back the status and reply with
 * LECB_ANSWER_IOCTL. serve tries the handler's local_handler first, then standard requests
 * answered from the recorded descriptors, then the handler's passthru_handler, and last the raw
 * device through Send_Setup. The answer and data descriptors are kept together in m_fds and handed
 * to the handler as that pair.
 */
#include "host/usb/PassThroughPort.h"

#include <errno.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "contract/ZorlanRawUSBDevice.h"
#include "contract/ZorlanUSBTouchHandler.h"
#include "host/usb/UsbHost.h"

namespace host {
namespace usb {

namespace {

enum : uint8_t {
    kGetStatus = 0,
    kClearFeature = 1,
    kSetFeature = 3,
    kSetAddress = 5,
    kGetDescriptor = 6,
    kGetConfiguration = 8,
    kSetConfiguration = 9,
    kGetInterface = 10,
    kSetInterface = 11,
};

// The direction bit of bmRequestType: set for device-to-host requests, the only ones that carry
// reply data.
bool isIn(const LECB& r) { return (r.bmRequestType & LECB_DIR_IN) != 0; }

}  // namespace

const char* answererName(Answerer a)
{
    switch (a) {
    case Answerer::Handler:
        return "handler";
    case Answerer::Host:
        return "host";
    case Answerer::Device:
        return "device";
    }
    return "?";
}

PassThroughPort::PassThroughPort(int port, int answerFd, int dataFd) : m_port(port)
{
    m_fds[0] = answerFd;
    m_fds[1] = dataFd;
}

void PassThroughPort::complete(LECB& request, bool ack, const void* data, size_t length)
{
    request.requestStatus = ack ? LECB_STATUS_ACK : LECB_STATUS_STALL;
    size_t reply = 0;
    if (ack && isIn(request) && data) {
        // The reply is the smallest of the data at hand, wLength and LECB_DATA_SIZE. An 18-byte
        // device descriptor asked with wLength 64 sends 18; a 34-byte configuration asked with 9
        // sends 9. OUT requests and stalls send no data.
        reply = length < request.wLength ? length : request.wLength;
        if (reply > LECB_DATA_SIZE)
            reply = LECB_DATA_SIZE;
        memcpy(request.data, data, reply);
    }
    request.replyLength = static_cast<uint32_t>(reply);
    ioctl(m_fds[0], LECB_ANSWER_IOCTL, &request);
}

bool PassThroughPort::answerStandard(LECB& request)
{
    if ((request.bmRequestType & LECB_TYPE_MASK) != LECB_TYPE_STANDARD)
        return false;
    const DeviceDescriptors& d = m_device->record().descriptors();
    switch (request.bRequest) {
    case kGetDescriptor: {
        // wValue's high byte is the descriptor type and its low byte the index; report descriptors
        // are looked up by the interface number in wIndex.
        const uint8_t type = request.wValue >> 8, index = request.wValue & 0xFF;
        const Bytes* bytes = nullptr;
        Bytes hid;
        if (type == kDescDevice) {
            bytes = &d.device;
        } else if (type == kDescConfiguration) {
            bytes = &d.configuration;
        } else if (type == kDescString) {
            auto s = d.strings.find(index);
            bytes = s == d.strings.end() ? nullptr : &s->second;
        } else if (type == kDescHidReport) {
            auto r = d.reports.find(request.wIndex);
            bytes = r == d.reports.end() ? nullptr : &r->second;
        } else if (type == kDescHid) {
            // The HID class descriptor is cut out of the configuration at the interface's
            // hidOffset, its length being its own first byte; a hidOffset of 0 means none.
            for (const InterfaceInfo& i : m_device->record().interfaceInfo())
                if (i.number == request.wIndex && i.hidOffset)
                    hid.assign(
                        d.configuration.begin() + i.hidOffset,
                        d.configuration.begin() + i.hidOffset + d.configuration[i.hidOffset]);
            bytes = hid.empty() ? nullptr : &hid;
        }
        // An unknown type, a missing entry or an empty descriptor stalls.
        if (bytes && !bytes->empty())
            complete(request, true, bytes->data(), bytes->size());
        else
            complete(request, false, nullptr, 0);
        return true;
    }
    case kGetStatus: {
        const uint8_t status[2] = {0, 0};
        complete(request, true, status, sizeof status);
        return true;
    }
    case kGetConfiguration: {
        // Always configuration 1 and alternate 0. The SET requests below are acked without
        // changing anything, and other standard requests return false and go on to
        // passthru_handler.
        const uint8_t configuration = 1;
        complete(request, true, &configuration, 1);
        return true;
    }
    case kGetInterface: {
        const uint8_t alternate = 0;
        complete(request, true, &alternate, 1);
        return true;
    }
    case kSetAddress:
    case kSetConfiguration:
    case kSetInterface:
    case kClearFeature:
    case kSetFeature:
        complete(request, true, nullptr, 0);
        return true;
    default:
        return false;
    }
}

Answerer PassThroughPort::serve(LECB& request)
{
    ZorlanTouchHandler* handler = m_device ? m_device->handler() : nullptr;
    // The block carries at most LECB_DATA_SIZE data bytes: an IN request is answered with no
    // more than that, and an OUT request that claims more cannot have come whole.
    if (!handler || (!isIn(request) && request.wLength > LECB_DATA_SIZE)) {
        complete(request, false, nullptr, 0);
        return Answerer::Host;
    }
    // IN requests asking for more are cut to the block's size, so the reply fits in request.data.
    if (request.wLength > LECB_DATA_SIZE)
        request.wLength = LECB_DATA_SIZE;

    // Runs before the standard answers, so a handler can override them; nonzero means it has
    // answered.
    if (handler->local_handler(&request, m_fds, m_port) != 0)
        return Answerer::Handler;
    if (answerStandard(request))
        return Answerer::Host;

    unsigned char reply[LECB_DATA_SIZE];
    const int result = handler->passthru_handler(&request, m_fds, reply);
    // A positive result means the handler answered itself, a negative one stalls, and zero leaves
    // the answer to the device.
    if (result > 0)
        return Answerer::Handler;
    if (result < 0) {
        complete(request, false, nullptr, 0);
        return Answerer::Handler;
    }

    // The framework's default: the device answers.
    const DeviceInfoPtr& raw = m_device->raw();
    // Without a raw device got is -1 and the request stalls, as it does for a negative Send_Setup
    // result.
    const int got = raw ? raw->Send_Setup(&request, reply) : -1;
    complete(request, got >= 0, reply, got > 0 ? static_cast<size_t>(got) : 0);
    // Only a ZorlanUSBTouchHandler logs the packet, and only for requests the device answered.
    if (ZorlanUSBTouchHandler* usb = dynamic_cast<ZorlanUSBTouchHandler*>(handler))
        usb->DebugUsbPkt(&request);
    return Answerer::Device;
}

void PassThroughPort::run(const std::function<void(const LECB&, Answerer)>& served)
{
    for (;;) {
        LECB request;
        // One block per read; EINTR retries, while end of file or any other error ends the loop.
        const ssize_t n = read(m_fds[0], &request, sizeof request);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // A short read has its tail zeroed, so fields past n read as 0 instead of stack garbage.
        if (static_cast<size_t>(n) < sizeof request)
            memset(reinterpret_cast<unsigned char*>(&request) + n, 0, sizeof request - n);
        const Answerer who = serve(request);
        if (served)
            served(request, who);
    }
}

}  // namespace usb
}  // namespace host
