#pragma once
// Test helpers of the HID default plug-ins: a bound handler reading a simulated device on a
// thread of its own, reports decoded one at a time, and the host's timers on manual time.
//
//   hid_default::testing::Session s("ZorlanDefaultUsbHandler1");   // its emulated controller
//   hid_default::testing::ManualTime time;
//   EXPECT_TRUE(s.decode({0x01, 0x89, 0x00, 0x03, 0x00, 0x02}).down);
//   time.advance(500);                                             // the release timer fires
//   EXPECT_FALSE(s.touches().back().down);

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contract/ZorlanTouchHandler.h"
#include "host/TimerService.h"
#include "sim/testkit/UsbPluginHarness.h"

namespace hid_default::testing {

using tp::sim::usb::Bytes;

// The host's timers run on the test's clock while it lives.
class ManualTime {
public:
    ManualTime() { host::TimerService::instance().setManual(true); }
    ~ManualTime() { host::TimerService::instance().setManual(false); }
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;
    // Fires the timers that fall due, on this thread.
    void advance(long ms) { host::TimerService::instance().advance(ms); }
};

// A handler of the plug-in, bound to the simulated device and reading it. next() goes on with
// a further handler of the same plug-in on a device of its own; the earlier ones stay (their
// timers run) until the session ends. Only one harness lives at a time: touches go to the
// latest.
class Session {
public:
    // The plug-in's emulated controller.
    explicit Session(const std::string& plugin) : h(plugin) { start(); }
    // A device of these descriptors; `prepare` may adjust what the host made of it before the
    // session's handler is made.
    Session(const std::string& plugin, const host::usb::DeviceDescriptors& descriptors,
            std::function<void(tp::testkit::UsbPluginHarness&)> prepare = nullptr)
        : h(plugin, descriptors)
    {
        start(prepare);
    }
    ~Session() { m_reader.reset(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sends one report the handler decodes and waits for the touch it reports.
    host::TouchReport decode(const Bytes& report)
    {
        const size_t before = h.touches().count();
        h.device().sendReport(report);
        if (!h.touches().waitFor(before + 1, 10000)) {
            ADD_FAILURE() << "no touch reported for a report of " << report.size() << " bytes";
            return host::TouchReport{nullptr, false, GfPoint(), GfPoint()};
        }
        return h.touches().reports()[before];
    }
    // Sends reports without waiting.
    void send(const Bytes& report) { h.device().sendReport(report); }
    // Every report read, the device unplugged, the reader ended.
    void finish()
    {
        if (m_reader)
            m_reader->finish();
    }
    // Ends this handler's reading and goes on with a new handler on a new device.
    void next()
    {
        finish();
        m_reader.reset();
        m_earlier.push_back(std::move(owned));
        h.replug();
        create();
    }
    std::vector<int> results() const { return m_reader ? m_reader->results() : std::vector<int>(); }
    std::vector<host::TouchReport> touches() { return h.touches().reports(); }

    tp::testkit::UsbPluginHarness h;
    host::UsbHandlerPtr owned;
    ZorlanTouchHandler* handler = nullptr;
    bool bound = false;

private:
    void start(const std::function<void(tp::testkit::UsbPluginHarness&)>& prepare = nullptr)
    {
        // The host plugs the device in (its own handler of the plug-in is made and bound)
        // before the session's handler is made.
        h.attached();
        if (prepare)
            prepare(h);
        create();
    }
    void create()
    {
        owned = h.create();
        handler = tp::testkit::UsbPluginHarness::touchHandler(owned);
        bound = handler && h.bind(*handler);
        if (handler)
            m_reader = std::make_unique<tp::testkit::UsbReader>(*handler, h.device());
    }

    std::vector<host::UsbHandlerPtr> m_earlier;
    std::unique_ptr<tp::testkit::UsbReader> m_reader;
};

// A report of `bytes` bytes with `fields` set: bit offset, bit size and value, LSB first,
// counted from the first byte (put the id byte in the fields, or count past it).
struct Bits {
    uint32_t offset;
    uint32_t size;
    uint32_t value;
};
inline Bytes reportWith(size_t bytes, const std::vector<Bits>& fields)
{
    Bytes r(bytes, 0);
    for (const Bits& f : fields)
        for (uint32_t i = 0; i < f.size; ++i)
            if ((f.value >> i) & 1u) {
                const uint32_t bit = f.offset + i;
                if (bit / 8 < r.size())
                    r[bit / 8] = static_cast<uint8_t>(r[bit / 8] | (1u << (bit % 8)));
            }
    return r;
}

}  // namespace hid_default::testing
