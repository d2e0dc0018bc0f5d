#ifndef HOST_USB_CONTROLTRANSPORT_H
#define HOST_USB_CONTROLTRANSPORT_H

// How a raw device's control transfers reach the device. The panel's USB touch device nodes
// take them as ioctl USB_CONTROL_TRANSFER_IOCTL on the node's descriptor, which is what
// ZorlanRawUSBDevice::Send_Setup does by default. A device bound through another kernel
// interface (a Linux hidraw node, HidrawControl.h) has a transport registered for the raw
// device's descriptor, and Send_Setup hands its blocks to that instead: the plug-in calls
// Send_Setup as ever and does not know the difference.
//
//   host::usb::setControlTransport(fd, std::make_shared<HidrawTransport>(fd, node, 0));
//   ...                                            // raw->Send_Setup(...) now goes through it
//   host::usb::setControlTransport(fd, nullptr);   // before fd is closed

#include <memory>

#include "contract/USBControlBlock.h"

namespace host {
namespace usb {

class ControlTransport {
public:
    virtual ~ControlTransport();
    // Runs `block` as the device driver's ioctl would: 0 once the request was handled, with
    // block.count the bytes transferred (IN data in block.data) or a negative error number
    // (-EPIPE: the device stalled); -1 with errno when it could not be run at all.
    virtual int transfer(USBControlBlock& block) = 0;
};

// Registers `transport` for the raw device descriptor `fd` (null removes it). Whoever closes
// `fd` removes its transport first.
void setControlTransport(int fd, std::shared_ptr<ControlTransport> transport);
// The transport registered for `fd`; null: the device node's own ioctl.
std::shared_ptr<ControlTransport> controlTransport(int fd);

}  // namespace usb
}  // namespace host

#endif
