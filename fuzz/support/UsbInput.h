#pragma once
// Pieces of a USB harness's input: the descriptors of a device, and a device whose control
// transfers are answered from the input.

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <vector>

#include "host/usb/DeviceDescriptors.h"
#include "sim/usb/SimulatedUsb.h"

namespace fuzzsupport {

// The input, taken from the front; what is asked for beyond its end reads as zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_size == 0; }
    size_t left() const { return m_size; }
    uint8_t byte();
    uint16_t word();  // little-endian
    // At most n bytes (fewer at the end).
    std::vector<uint8_t> bytes(size_t n);

private:
    const uint8_t* m_data;
    size_t m_size;
};

// A device's descriptors:
//   [device descriptor length][bytes]
//   [configuration length: 2 bytes][bytes]
//   [report descriptor count][per descriptor: [interface number][length: 2 bytes][bytes]]
//   [string descriptor count][per string: [index][length][bytes]]
host::usb::DeviceDescriptors takeDescriptors(Input& in);

// The controller's side of control transfers: each answers with the next reply queued, and
// with a stall once there is none.
class ScriptedDevice : public tp::sim::usb::DeviceModel {
public:
    struct Reply {
        int error = 0;  // a negative error number (-EPIPE: a stall), or 0
        std::vector<uint8_t> data;
    };
    void queue(Reply r) { m_replies.push_back(std::move(r)); }
    void clear() { m_replies.clear(); }
    // A reply off the input: [kind][length][bytes]; kind % 4: 0-1 data, 2 a stall, 3 the
    // device did not answer in time.
    static Reply take(Input& in);

    int control(const tp::sim::usb::Setup& setup, uint8_t* data) override;

private:
    std::deque<Reply> m_replies;
};

}  // namespace fuzzsupport
