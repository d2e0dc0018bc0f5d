#pragma once
// For handlers whose timer fakes a release: the timer thread writes m_packet and calls
// processData while the reader thread may be reading the next report. The reader therefore
// reads each report into a buffer of its own and hands it over to m_packet and processData
// under a lock, and the faked release fills m_packet and decodes under the same lock, so a
// release is never decoded from a half-read report, nor a report from a half-written release.
//
//   // reader
//   n = read(m_fd, m_handover.buffer(), size);
//   m_handover.decode(m_packet, n, [this] { processData(); });
//   // timerDone
//   m_handover.fake([this] { memset(m_packet, 0x31, 10); processData(); });

#include <stddef.h>
#include <string.h>

#include <mutex>

namespace usb {

class PacketHandover {
public:
    enum { CAPACITY = 1024 };

    unsigned char* buffer() { return m_buffer; }
    size_t capacity() const { return sizeof m_buffer; }

    // Copies the first `length` bytes of the buffer into `packet` (at most CAPACITY) and runs
    // `decode`, under the lock.
    template <class Decode>
    void decode(unsigned char* packet, size_t length, Decode decode)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        memcpy(packet, m_buffer, length < sizeof m_buffer ? length : sizeof m_buffer);
        decode();
    }

    // Runs `fake` (fill the packet, decode it) under the lock.
    template <class Fake>
    void fake(Fake fake)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fake();
    }

private:
    std::mutex m_lock;
    unsigned char m_buffer[CAPACITY] = {};
};

}  // namespace usb
