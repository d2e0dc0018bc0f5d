// A USB plug-in that stands in for a real one where a harness exercises the host's side of
// the pass-through port: each request's driver word (requestWord, arbitrary input) tells it
// what to do, so that every path of the host's order is taken.
//   bit 0      local_handler answers the request itself
//   bits 1-2   passthru_handler: 0 leaves it to the host, 1 answers it, 2 refuses it
// Its answers are the request's own data, as long as the request asked for.
#include <string.h>
#include <sys/ioctl.h>

#include "contract/USBTouchHandler.h"

namespace {

int answer(LECB* request, const int* fds)
{
    request->requestStatus = LECB_STATUS_ACK;
    request->replyLength = request->bmRequestType & LECB_DIR_IN ? request->wLength : 0;
    if (request->replyLength > LECB_DATA_SIZE)
        request->replyLength = LECB_DATA_SIZE;
    ioctl(fds[0], LECB_ANSWER_IOCTL, request);
    return 1;
}

class PassThroughProbe : public ZorlanUSBTouchHandler {
public:
    explicit PassThroughProbe(const char* name) : ZorlanUSBTouchHandler(name) {}
    int readData() override { return 0; }
    bool isTouchDown(const unsigned char*) override { return false; }
    GfPoint extractPosition(const unsigned char*) override { return GfPoint(); }
    int local_handler(LECB* request, int* fds, int) override
    {
        return request->requestWord & 1 ? answer(request, fds) : 0;
    }
    int passthru_handler(LECB* request, int* fds, unsigned char*) override
    {
        switch (request->requestWord >> 1 & 3) {
        case 1:
            return answer(request, fds);
        case 2:
            return -1;
        default:
            return 0;
        }
    }
};

}  // namespace

TP_USB_TOUCH_HANDLER_FACTORY { return new PassThroughProbe(name); }
