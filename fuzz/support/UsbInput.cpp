/*
 * Reads a harness input from the front. byte, word and bytes consume the remaining span and shrink
 * it, and return zeros or short vectors once it runs out. takeDescriptors and ScriptedDevice::take
 * are built on them, so each length is read just before its bytes. ScriptedDevice::control then
 * pops one queued reply for each transfer.
 */
#include "fuzz/support/UsbInput.h"

#include <errno.h>
#include <string.h>

namespace fuzzsupport {

uint8_t Input::byte()
{
    if (m_size == 0)
        return 0;
    --m_size;
    return *m_data++;
}

uint16_t Input::word()
{
    const uint16_t low = byte();
    // The low byte is read first, so the bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(low | byte() << 8);
}

std::vector<uint8_t> Input::bytes(size_t n)
{
    if (n > m_size)
        n = m_size;
    std::vector<uint8_t> b(m_data, m_data + n);
    m_data += n;
    m_size -= n;
    return b;
}

host::usb::DeviceDescriptors takeDescriptors(Input& in)
{
    host::usb::DeviceDescriptors d;
    d.device = in.bytes(in.byte());
    d.configuration = in.bytes(in.word());
    for (int n = in.byte(); n > 0 && !in.empty(); --n) {
        const int iface = in.byte();
        // A repeated interface number overwrites the report stored for it earlier.
        d.reports[iface] = in.bytes(in.word());
    }
    for (int n = in.byte(); n > 0 && !in.empty(); --n) {
        const int index = in.byte();
        d.strings[index] = in.bytes(in.byte());
    }
    return d;
}

ScriptedDevice::Reply ScriptedDevice::take(Input& in)
{
    Reply r;
    // For kind 2 or 3 the length byte is still consumed, but no data bytes follow it.
    const int kind = in.byte() % 4;
    const size_t length = in.byte();
    if (kind == 2)
        r.error = -EPIPE;
    else if (kind == 3)
        r.error = -ETIMEDOUT;
    else
        r.data = in.bytes(length);
    return r;
}

int ScriptedDevice::control(const tp::sim::usb::Setup& setup, uint8_t* data)
{
    if (m_replies.empty())
        return -EPIPE;
    Reply r = std::move(m_replies.front());
    m_replies.pop_front();
    if (r.error)
        return r.error;
    // IN: the reply's bytes; OUT: the device takes what it says it took.
    size_t n = r.data.size() < setup.wLength ? r.data.size() : setup.wLength;
    if ((setup.bmRequestType & 0x80) && n > 0)
        memcpy(data, r.data.data(), n);
    return static_cast<int>(n);
}

}  // namespace fuzzsupport
