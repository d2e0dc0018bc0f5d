#ifndef HOST_USB_PASSTHROUGHPORT_H
#define HOST_USB_PASSTHROUGHPORT_H

// One pass-through port (0-3): the panel's USB device port, on which an external PC sees the
// touch controller. The PC's control requests arrive as LECB blocks and are served in this
// order:
//
//   1. the handler's local_handler: 1 means it answered;
//   2. the host itself: standard requests it can answer from the device's descriptors
//      (GET_DESCRIPTOR of the device, configuration, string, HID and report descriptors;
//      addressing, configuration and status requests);
//   3. the handler's passthru_handler: 1 means it answered, below 0 that the device refused
//      the request (the host stalls it);
//   4. the framework's default: the request runs on the device (Send_Setup) and its answer,
//      or a stall, goes back to the PC.
//
// Every answer is given as the port driver takes it: ioctl LECB_ANSWER_IOCTL on the port's
// first descriptor with the block. Bytes a handler writes on the second descriptor go to the
// PC as data.

#include <functional>

#include "contract/LECB.h"

class ZorlanTouchHandler;

namespace host {
namespace usb {

class UsbDevice;

enum class Answerer { Handler, Host, Device };
const char* answererName(Answerer a);  // "handler", "host", "device"

class PassThroughPort {
public:
    // `answerFd`: requests are read from it and answered on it; `dataFd`: data to the PC.
    PassThroughPort(int port, int answerFd, int dataFd);

    int port() const { return m_port; }
    int* fds() { return m_fds; }

    // The device the PC sees on this port (null: none; every request is stalled by the host).
    void present(UsbDevice* device) { m_device = device; }

    // Serves one request (the block is answered in place and through the port driver).
    Answerer serve(LECB& request);

    // Reads requests from the first descriptor, one block at a time, and serves each until the
    // descriptor reports end of data or an error. `served` is told of each request after its
    // answer went out.
    void run(const std::function<void(const LECB&, Answerer)>& served);

private:
    bool answerStandard(LECB& request);
    void complete(LECB& request, bool ack, const void* data, size_t length);

    int m_port;
    int m_fds[2];
    UsbDevice* m_device = nullptr;
};

}  // namespace usb
}  // namespace host

#endif
