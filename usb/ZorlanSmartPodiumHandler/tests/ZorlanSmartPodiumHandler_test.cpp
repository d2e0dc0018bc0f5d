// The Podium's touch timer: a touch ends 800 ms after its last touch report, with one faked
// release where the touch was, unless a report without the touch ends it first; the lines the
// Podium handler logs of its own. Report layouts and the PC's requests are tested across the
// SMART handlers in SmartHidCommon.

#include "usb/ZorlanSmartPodiumHandler/ZorlanSmartPodiumHandler.h"

#include "host/TimerService.h"
#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "usb/SmartHidCommon/testing/SmartUsbController.h"

TP_USB_CONFORMANCE(ZorlanSmartPodiumHandler, tp::testkit::UsbOpt::moreLogLines);
TP_HANDLER_TABLE_TEST(ZorlanSmartPodiumHandler);

namespace {

using tp::sim::usb::Bytes;
using tp::testkit::LogCapture;
using tp::testkit::UsbPluginHarness;
using tp::testkit::UsbReader;

// The timer service on the test's clock while it lives.
struct ManualTime {
    host::TimerService& timers = host::TimerService::instance();
    ManualTime() { timers.setManual(true); }
    ~ManualTime() { timers.setManual(false); }
};

Bytes report(uint8_t id, uint8_t state, int x, int y)
{
    return smart::testing::podiumReport(id, state, x, y, 64);
}
Bytes touch(int x, int y) { return report(1, 7, x, y); }

// A bound Podium handler reading its emulated SmartBoard.
struct Podium {
    UsbPluginHarness h{"ZorlanSmartPodiumHandler"};
    host::UsbHandlerPtr owned = h.create();
    ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);

    Podium() { EXPECT_TRUE(handler && h.bind(*handler)); }
};

// Sends a report and waits for the touches it makes, or moves the clock on and counts them.
struct Step {
    Bytes report;
    long advanceMs;
    size_t touches;  // reported by the end of the step
};

TEST(ZorlanSmartPodiumHandler, ATouchEndsOnce800msAfterItsLastTouchReportUnlessAReportEndsIt)
{
    const GfPoint a(0x0400, 0x0300), b(0x0480, 0x0340);
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::pair<bool, GfPoint>> want;  // down, raw
        size_t faked;                                // releases the timer faked
    } cases[] = {
        {"silence after the touch",
         {{touch(a.x, a.y), 0, 1},
          {{}, 500, 1},
          {touch(b.x, b.y), 0, 2},
          {{}, 799, 2},
          {{}, 1, 3},  // 800 ms after the last touch report
          {{}, 5000, 3}},
         {{true, a}, {true, b}, {false, b}},
         1},
        {"a report without the touch",
         {{touch(a.x, a.y), 0, 1}, {{}, 100, 1}, {report(1, 0, b.x, b.y), 0, 2}, {{}, 5000, 2}},
         {{true, a}, {false, b}},
         0},
        {"a report of another id between",
         {{touch(a.x, a.y), 0, 1},
          {{}, 400, 1},
          {report(2, 0, b.x, b.y), 0, 1},
          {{}, 399, 1},
          {{}, 1, 2}},
         {{true, a}, {false, a}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManualTime time;
        Podium p;
        LogCapture log;
        UsbReader reader(*p.handler, p.h.device());
        for (const Step& s : c.steps) {
            if (!s.report.empty()) {
                p.h.device().sendReport(s.report);
                ASSERT_TRUE(p.h.device().waitDrained(5000));
                ASSERT_TRUE(p.h.touches().waitFor(s.touches, 5000)) << p.h.touches().count();
            } else {
                time.timers.advance(s.advanceMs);
            }
            EXPECT_EQ(p.h.touches().count(), s.touches);
        }
        reader.finish();
        const auto touches = p.h.touches().reports();
        ASSERT_EQ(touches.size(), c.want.size());
        for (size_t i = 0; i < touches.size(); ++i) {
            EXPECT_EQ(touches[i].down, c.want[i].first) << i;
            EXPECT_EQ(touches[i].raw, c.want[i].second) << i;
        }
        EXPECT_EQ(log.count("timerDone spoof release"), c.faked);
    }
}

TEST(ZorlanSmartPodiumHandler, TheFakedReleaseFillsThePacketAroundTheLastTouchsCoordinates)
{
    ManualTime time;
    Podium p;
    {
        UsbReader reader(*p.handler, p.h.device());
        p.h.device().sendReport(touch(0x1234, 0x5678));
        ASSERT_TRUE(p.h.touches().waitFor(1, 5000));
        reader.finish();
    }
    time.timers.advance(ZorlanSmartPodiumHandler::TOUCH_TIMER_MS);
    ASSERT_EQ(p.h.touches().count(), 2u);
    Bytes want(ZorlanSmartPodiumHandler::RELEASE_BYTES, 0x31);
    want[3] = 0x34, want[4] = 0x12, want[5] = 0x78, want[6] = 0x56;
    const unsigned char* packet = p.handler->packet();
    EXPECT_EQ(Bytes(packet, packet + want.size()), want);
    EXPECT_EQ(packet[want.size()], 0) << "beyond the faked bytes: the touch report's padding";
}

TEST(ZorlanSmartPodiumHandler, OtherTimersOnlyLog)
{
    Podium p;
    LogCapture log;
    p.handler->timerDone(ZorlanSmartPodiumHandler::TOUCH_TIMER + 1);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"timerDone spoof release"});
    EXPECT_EQ(p.h.touches().count(), 0u);
}

TEST(ZorlanSmartPodiumHandler, LogsItsStepsAtLevelZero)
{
    UsbPluginHarness h("ZorlanSmartPodiumHandler");
    ASSERT_TRUE(h.raw());  // the host's own handler for the device, before the capture
    LogCapture log;
    host::UsbHandlerPtr owned = h.create();
    ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);
    ASSERT_TRUE(handler && h.bind(*handler));
    {
        LECB request = tp::testkit::requestBlock(0x80, 6, 0x0100, 0, 18);
        handler->local_handler(&request, nullptr, 0);
        handler->passthru_handler(&request, nullptr, nullptr);
    }
    {
        UsbReader reader(*handler, h.device());
        reader.finish();
    }
    owned.reset();
    const std::vector<std::string> want = {
        "[ZORLAN_SMARTPODIUM_DRIVER] Creating Smart/HIDish touch handler",
        "ZorlanSmartHandler constructor called",
        "Initializing smart touch handler,dev ID ",
        "setup Pen Mode",
        "local_handler ----------------------------",
        "passthru_handler",
        "errno = " + std::to_string(ENODEV),
        "[ZORLAN_SMARTPODIUM_DRIVER] Read data  exitted w/ error",
        "destructor called",
    };
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), want.size()) << ::testing::PrintToString(messages);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(messages[i].rfind(want[i], 0), 0u) << messages[i];
        const std::string level = log.levelOf(want[i]);
        EXPECT_EQ(level, i == 7 ? "ERROR" : "Diag") << want[i];
    }
}

}  // namespace
