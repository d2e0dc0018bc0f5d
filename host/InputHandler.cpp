/*
 * Base for touch handlers: it opens plain devices and raw serial ports, passes events to
 * host::deliverEvent, and writes whole buffers. It owns m_packet, which is freed as an array.
 */
#include "contract/InputHandler.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "contract/Event.h"
#include "host/SerialPort.h"
#include "host/TouchSink.h"

InputHandler::InputHandler() : m_packet(nullptr), m_disabled(false) {}

InputHandler::~InputHandler() { delete[] m_packet; }

int InputHandler::openDevice(const char* device)
{
    if (!device) {
        errno = EINVAL;
        return -1;
    }
    // O_NOCTTY keeps the device from becoming the controlling terminal. On failure open returns -1
    // with errno set, as the null case does.
    return open(device, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

int InputHandler::openSerialPort(const char* device, unsigned int cflag, unsigned int speed)
{
    return host::openRawPort(device, cflag, speed);
}

void InputHandler::postEvent(Event* event) { host::deliverEvent(this, event); }

// Loops until all count bytes are written. It retries after EINTR and returns count on success, or
// -1 with errno set.
int InputHandler::writen(int fd, void* buffer, unsigned int count)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    unsigned int done = 0;
    while (done < count) {
        const ssize_t n = write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<unsigned int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p = {fd, POLLOUT, 0};
            // The fd is non-blocking and full, so this waits with no timeout until it can take
            // more.
            poll(&p, 1, -1);
        } else {
            // A write of zero bytes would loop forever, so it is reported as EIO.
            if (n == 0)
                errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(count);
}
