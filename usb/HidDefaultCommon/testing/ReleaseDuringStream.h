#pragma once
// The made-up release of a handler whose release timer fires while reports stream in: the
// timer's thread and the reader take turns on the packet, so every touch reported is a whole
// report's, or the release where the last one left the finger. Run under ThreadSanitizer, it
// also shows the two never touch the packet at once.

#include <atomic>
#include <set>
#include <thread>

#include "sim/testkit/UsbPluginHarness.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

namespace hid_default::testing {

inline void releaseTimerFiresDuringAStream(const std::string& plugin, int timerId)
{
    Session s(plugin);
    ASSERT_TRUE(s.bound);
    ASSERT_TRUE(s.h.emulator());
    tp::testkit::ForwardingGate gate(s.handler, true);
    tp::testkit::EventRecorder events;
    std::vector<Bytes> stroke;
    for (const tp::sim::TimedReport& r : s.h.emulator()->stroke())
        stroke.push_back(r.bytes);

    // Where each report of the stroke puts the finger, as the handler decodes it alone.
    std::set<std::pair<int, int>> positions;
    for (const Bytes& r : stroke) {
        const host::TouchReport t = s.decode(r);
        ASSERT_TRUE(t.down);
        positions.insert({t.raw.x, t.raw.y});
    }
    s.h.touches().clear();

    std::atomic<bool> stop{false};
    std::thread timers([&] {
        while (!stop) {
            s.handler->timerStart(1, false, timerId);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        s.handler->timerStop(timerId);
    });
    const size_t sent = 2000;
    for (size_t i = 0; i < sent; ++i) {
        s.send(stroke[i % stroke.size()]);
        if (i % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(s.h.device().waitDrained(20000));
    stop = true;
    timers.join();
    s.finish();

    size_t downs = 0, releases = 0;
    for (const host::TouchReport& t : s.touches()) {
        (t.down ? downs : releases) += 1;
        EXPECT_TRUE(positions.count({t.raw.x, t.raw.y}))
            << (t.down ? "down " : "up ") << t.raw.x << " " << t.raw.y;
    }
    EXPECT_EQ(downs, sent) << "every report of the stroke is a touch";
    EXPECT_GT(releases, 0u) << "the release never came in between";
    EXPECT_EQ(events.count(), stroke.size() + sent);
}

}  // namespace hid_default::testing
