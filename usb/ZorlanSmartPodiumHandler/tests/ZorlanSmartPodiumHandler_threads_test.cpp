// The reader, the pass-through ports and the timer service on one ZorlanSmartPodiumHandler at
// once, and its touch timer faking releases while the reader decodes touch reports (run under
// ThreadSanitizer).

#include <atomic>
#include <thread>

#include "contract/USBTouchHandler.h"
#include "host/TimerService.h"
#include "sim/testkit/UsbConformance.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "usb/SmartHidCommon/testing/SmartUsbController.h"

TP_USB_THREADS(ZorlanSmartPodiumHandler);

namespace {

using tp::sim::usb::Bytes;
using tp::testkit::UsbPluginHarness;
using tp::testkit::UsbReader;

// Touches that are neither a report nor a faked release, but a mix of two.
struct Mixed : host::TouchSink {
    host::TouchSink* previous = host::setTouchSink(this);
    std::atomic<int> touches{0}, releases{0}, mixed{0};
    ~Mixed() override { host::setTouchSink(previous); }
    void touch(const host::TouchReport& t) override
    {
        ++touches;
        releases += !t.down;
        mixed += t.raw.y != t.raw.x + 0x1000;
    }
};

TEST(ZorlanSmartPodiumHandlerThreads, FakedReleasesAndTheReaderTakeTurnsWithThePacket)
{
    host::TimerService& timers = host::TimerService::instance();
    timers.setManual(true);
    {
        UsbPluginHarness h("ZorlanSmartPodiumHandler");
        host::UsbHandlerPtr owned = h.create();
        ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);
        ASSERT_TRUE(handler && h.bind(*handler));
        Mixed seen;
        std::atomic<bool> stop{false};
        // The touch timer runs out again and again while reports come in.
        std::thread clock([&] {
            while (!stop) {
                timers.advance(400);
                std::this_thread::yield();
            }
        });
        {
            UsbReader reader(*handler, h.device());
            for (int i = 0; i < 2000; ++i) {
                const int x = 0x100 + i, y = x + 0x1000;
                const Bytes r = smart::testing::podiumReport(0x01, 0x07, x, y, 64);
                h.device().sendReport(r);
                if (i % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            reader.finish();
        }
        stop = true;
        clock.join();
        EXPECT_GE(seen.touches, 2000);
        EXPECT_GT(seen.releases, 0) << "no release was faked while reading";
        EXPECT_EQ(seen.mixed, 0);
    }
    timers.setManual(false);
}

}  // namespace
