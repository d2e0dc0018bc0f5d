// The timer service: manual time for exact deadlines, real time on the service thread for
// delivery and for the guarantee that a destroyed handler gets no late timerDone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/PluginLoader.h"
#include "host/TimerService.h"
#include "host/tests/ProbeHandler.h"

namespace {

// Runs the shared timer service on manual time, where only advance moves the clock; TearDown
// returns it to real time so later tests are not left frozen.
class ManualTimers : public ::testing::Test {
protected:
    void SetUp() override { timers.setManual(true); }
    void TearDown() override { timers.setManual(false); }
    host::TimerService& timers = host::TimerService::instance();
};

TEST_F(ManualTimers, OneShotFiresOnceAtItsDeadline)
{
    ProbeHandler h("/dev/null");
    // Arguments are duration in milliseconds, whether it repeats, and the timer id.
    ASSERT_TRUE(h.timerStart(500, false, 7));
    EXPECT_TRUE(h.isTimerRunning(7));
    // One millisecond short; the next advance reaches exactly 500, so a timer fires when the clock
    // reaches its deadline.
    timers.advance(499);
    EXPECT_TRUE(h.fired.empty());
    timers.advance(1);
    EXPECT_EQ(h.fired, std::vector<int>{7});
    // A one-shot timer stops counting as running once it has fired.
    EXPECT_FALSE(h.isTimerRunning(7));
    timers.advance(10000);
    EXPECT_EQ(h.fired.size(), 1u);
}

TEST_F(ManualTimers, StopRestartAndRepeat)
{
    ProbeHandler h("/dev/null");
    h.timerStart(100, false, 1);
    h.timerStop(1);
    h.timerStop(99);  // not running: nothing happens
    timers.advance(200);
    EXPECT_TRUE(h.fired.empty());

    h.timerStart(100, false, 2);
    timers.advance(60);
    // Restarting at 60 moves the deadline to 160, so nothing fires at 120 and the timer fires at
    // 160.
    h.timerStart(100, false, 2);  // restarts with the full duration
    timers.advance(60);
    EXPECT_TRUE(h.fired.empty());
    timers.advance(40);
    EXPECT_EQ(h.fired, std::vector<int>{2});

    h.fired.clear();
    // A 300 ms repeating timer over 1000 ms fires at 300, 600 and 900, three times, and keeps
    // running.
    h.timerStart(300, true, 3);
    timers.advance(1000);
    EXPECT_EQ(h.fired, (std::vector<int>{3, 3, 3}));
    EXPECT_TRUE(h.isTimerRunning(3));
    h.timerStop(3);
    EXPECT_FALSE(h.isTimerRunning(3));
}

TEST_F(ManualTimers, TimersFireInDeadlineOrderAndAreKeptPerHandler)
{
    ProbeHandler a("/dev/null"), b("/dev/null");
    a.timerStart(30, false, 5);
    // Timers are kept per handler and id, so equal ids on two handlers do not clash.
    b.timerStart(10, false, 5);  // same id, other handler: its own timer
    a.timerStart(20, false, 6);
    // At 15 only b's 10 ms timer is due; at 30 a's timers at 20 and 30 are both due and arrive
    // earliest first, giving 6 then 5.
    timers.advance(15);
    EXPECT_TRUE(a.fired.empty());
    EXPECT_EQ(b.fired, std::vector<int>{5});
    timers.advance(15);
    EXPECT_EQ(a.fired, (std::vector<int>{6, 5}));
    // Fired one-shots leave the pending count.
    EXPECT_EQ(timers.pending(), 0u);
}

TEST_F(ManualTimers, DestroyingAHandlerDropsItsTimers)
{
    // Measured relative to a baseline, since the service is shared by all tests.
    const size_t before = timers.pending();
    {
        ProbeHandler h("/dev/null");
        h.timerStart(10, false, 1);
        h.timerStart(20, true, 2);
        EXPECT_EQ(timers.pending(), before + 2);
    }
    // The handler's destructor removed both timers, so the advance below has no destroyed handler
    // to call.
    EXPECT_EQ(timers.pending(), before);
    timers.advance(100);  // nothing left to call into
}

// --- real time ---

class SignallingHandler : public ProbeHandler {
public:
    using ProbeHandler::ProbeHandler;
    // Records the thread and timer id under the lock and wakes any waiter.
    void timerDone(int timer) override
    {
        std::unique_lock<std::mutex> hold(lock);
        firedOn = std::this_thread::get_id();
        ++count;
        lastTimer = timer;
        changed.notify_all();
        if (holdMs > 0) {
            // Stay inside timerDone for a while; only the test's flag is touched afterwards,
            // since the handler's own members may be gone by then.
            const int ms = holdMs;
            std::atomic<bool>* done = finished;
            // Set under the lock and signalled, so waitEntered cannot miss it.
            entered = true;
            changed.notify_all();
            hold.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            done->store(true);
        }
    }
    // Waits up to ms for at least n firings; the predicate guards against spurious wakeups, and
    // false means it timed out.
    bool waitCount(int n, long ms)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return count >= n; });
    }
    bool waitEntered(long ms)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return entered; });
    }

    std::mutex lock;
    std::condition_variable changed;
    std::thread::id firedOn;
    int count = 0;
    int lastTimer = -1;
    int holdMs = 0;
    bool entered = false;
    // Points at a flag owned by the test, which outlives the handler.
    std::atomic<bool>* finished = nullptr;
};

TEST(RealTimers, FireOnTheServiceThread)
{
    SignallingHandler h("/dev/null");
    ASSERT_TRUE(h.timerStart(20, false, 686));
    ASSERT_TRUE(h.waitCount(1, 5000));
    // Held while reading fields the service thread wrote.
    std::lock_guard<std::mutex> hold(h.lock);
    EXPECT_EQ(h.lastTimer, 686);
    // Delivery happens on a thread other than the one that started the timer.
    EXPECT_NE(h.firedOn, std::this_thread::get_id());
}

TEST(RealTimers, DestructionWaitsForARunningTimerDone)
{
    std::atomic<bool> finished{false};
    // Allocated on the heap so HandlerDeleter can destroy it while timerDone is still running.
    auto* h = new SignallingHandler("/dev/null");
    h->holdMs = 100;
    h->finished = &finished;
    ASSERT_TRUE(h->timerStart(1, false, 1));
    // Deleting only once timerDone is inside its 100 ms sleep means the flag is already true when
    // the deleter returns only if destruction waited for it.
    ASSERT_TRUE(h->waitEntered(5000));
    host::HandlerDeleter()(h);
    EXPECT_TRUE(finished.load()) << "delete returned while timerDone still ran";
}

TEST(RealTimers, AStoppedOrDestroyedTimerNeverFires)
{
    std::atomic<bool> unused{false};
    SignallingHandler keeper("/dev/null");
    // Twenty handlers with timers due in 0, 1 or 2 ms, each destroyed at once; a timerDone
    // arriving after deletion would run on a freed handler.
    for (int i = 0; i < 20; ++i) {
        auto* h = new SignallingHandler("/dev/null");
        h->finished = &unused;
        h->timerStart(i % 3, false, i);  // due now or within 2 ms
        host::HandlerDeleter()(h);       // must win against the service thread or wait for it
    }
    // Timer 1 is stopped before its deadline, so only timer 2 may fire.
    keeper.timerStart(30, false, 1);
    keeper.timerStop(1);
    keeper.timerStart(40, false, 2);
    ASSERT_TRUE(keeper.waitCount(1, 5000));
    // The extra 50 ms gives a stray timer 1 or a second firing time to show up before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> hold(keeper.lock);
    EXPECT_EQ(keeper.count, 1);
    EXPECT_EQ(keeper.lastTimer, 2);
}

TEST(RealTimers, ModeSwitchKeepsTheTimeLeft)
{
    host::TimerService& timers = host::TimerService::instance();
    SignallingHandler h("/dev/null");
    // Manual mode starts after the handler exists; 40 of the 50 ms pass on the manual clock.
    timers.setManual(true);
    h.timerStart(50, false, 4);
    timers.advance(40);
    timers.setManual(false);  // 10 ms left, now on real time
    // After the switch the timer must still fire on real time within the wait.
    EXPECT_TRUE(h.waitCount(1, 5000));
}

}  // namespace
