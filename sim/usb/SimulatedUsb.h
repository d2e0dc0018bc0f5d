#pragma once
// USB devices and the pass-through port, simulated behind ordinary descriptors.
//
// This library interposes open(), read(), ioctl() and close() (it is linked into touchhost and
// the USB tests ahead of the C library, as the EEPROM emulator is preloaded): a descriptor
// opened on a simulated device's node, or a simulated port's first descriptor, is served here;
// every other call goes to the C library.
//
//   The touch device node (SimulatedDevice::node()):
//     read()      one report per call, cut to the count asked for; -1 with ETIMEDOUT when no
//                 report came within the idle time-out; -1 with ENODEV once unplugged and
//                 every report was read
//     ioctl(1)    a control transfer (USBControlBlock), answered by the device's model
//   The pass-through port (SimulatedPcPort): the host reads the PC's requests (LECB blocks)
//   from the first descriptor and answers them there with ioctl(LECB_ANSWER_IOCTL); bytes
//   written on the second descriptor reach the PC as data.

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contract/LECB.h"

namespace tp {
namespace sim {
namespace usb {

typedef std::vector<uint8_t> Bytes;

struct Setup {
    uint8_t bmRequestType = 0;
    uint8_t bRequest = 0;
    uint16_t wValue = 0;
    uint16_t wIndex = 0;
    uint16_t wLength = 0;
};

// The controller behind a simulated device, as far as control transfers go.
class DeviceModel {
public:
    virtual ~DeviceModel() = default;
    // A control transfer. IN: up to wLength bytes into `data`; OUT: wLength bytes of `data`.
    // Returns the bytes transferred, or a negative error number (-EPIPE: the device stalled).
    virtual int control(const Setup& setup, uint8_t* data);
};

class DeviceCore;

class SimulatedDevice {
public:
    // `model` may be null (every control transfer stalls); it must outlive the device.
    explicit SimulatedDevice(DeviceModel* model = nullptr, int idleTimeoutMs = 100);
    // Unplugs the device; descriptors still open on it fail with ENODEV.
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    // The path that opens a descriptor on this device.
    const std::string& node() const { return m_node; }

    void sendReport(const Bytes& report);
    // Waits until every report sent has been read; false when `ms` ran out first.
    bool waitDrained(int ms);
    // From now on reads fail with ENODEV once the reports already sent have been read.
    void unplug();
    // Plugs an unplugged device back in: reads wait for reports again and control transfers
    // reach the model. Lets one thread play reports in bursts (send, unplug, read until the
    // reader ends, plug in again) where a reader waiting for the next report could not end.
    void plugIn();
    // Reads so far that returned a report.
    size_t reportsRead() const;
    // Every control transfer the device was sent, oldest first.
    std::vector<Setup> controlRecord() const;

private:
    std::shared_ptr<DeviceCore> m_core;
    std::string m_node;
};

class SimulatedPcPort {
public:
    SimulatedPcPort();
    ~SimulatedPcPort();
    SimulatedPcPort(const SimulatedPcPort&) = delete;
    SimulatedPcPort& operator=(const SimulatedPcPort&) = delete;

    // The host's side: requests are read from, and answered on, the first; data to the PC
    // is written on the second.
    int hostAnswerFd() const { return m_host[0]; }
    int hostDataFd() const { return m_host[1]; }

    // The PC's side.
    bool sendRequest(const LECB& request);
    // The next answer given through the port driver; false when none came within `ms`.
    bool waitAnswer(LECB& answer, int ms);
    int pcDataFd() const { return m_pcData; }
    // The PC goes away: the host's request loop sees end of data.
    void disconnect();

    // --- called by the interposed ioctl ---
    void answered(const LECB& answer);

private:
    int m_host[2] = {-1, -1};
    int m_pcRequests = -1;
    int m_pcData = -1;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<LECB> m_answers;
};

}  // namespace usb
}  // namespace sim
}  // namespace tp
