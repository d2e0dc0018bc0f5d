// Report-to-touch latency on the USB path: a report given to the simulated device node until
// the touch reaches the host's touch sink, through the real IntelliTouch plug-in bound by the
// host's USB runtime (its reader thread: read, forward when asked, processData, calibration,
// delivery). The reference is the least any reader of that node costs: a thread that reads
// the node and hands the bytes to a sink. Both hand each report over between the same two
// threads the same way, so the difference is what the plug-in and the framework add.
//
// Each iteration is one round trip, timed by hand; p50 and p99 are counters. With "burst" 1 it
// is one report's latency, which the two thread wake-ups dominate. With "burst" 1024 the
// reports are queued at once and items/s is what the reader thread spends on each report,
// the wake-ups spread over a thousand of them.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "contract/PHALKeeper.h"
#include "host/TouchSink.h"
#include "host/usb/UsbHost.h"
#include "sim/usb/SimulatedUsb.h"
#include "util/Logger.h"

namespace {

using Clock = std::chrono::steady_clock;
using tp::sim::usb::Bytes;

// Where a report arrives: counts them and wakes whoever waits for the next one.
class Arrivals {
public:
    void arrived()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_count;
        }
        m_changed.notify_one();
    }
    // Waits until at least `count` reports arrived; false after a second without them.
    bool waitFor(unsigned long count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(1), [&] { return m_count >= count; });
    }
    unsigned long count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    unsigned long m_count = 0;
};

class TouchArrivals : public host::TouchSink {
public:
    explicit TouchArrivals(Arrivals& a) : m_arrivals(a) {}
    void touch(const host::TouchReport& t) override
    {
        benchmark::DoNotOptimize(t.raw.x);
        m_arrivals.arrived();
    }

private:
    Arrivals& m_arrivals;
};

// Eight-byte IntelliTouch reports: touches and releases in turn, the position moving.
Bytes report(unsigned i)
{
    const unsigned x = 0x400 + (i & 0xFF), y = 0x300 + (i & 0x7F);
    return {0,
            0,
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(y),
            static_cast<uint8_t>(y >> 8),
            static_cast<uint8_t>(i & 1 ? 0 : 0x40),
            0};
}

// Plays `burst` reports at a time, each burst after the previous one arrived, and times each.
void roundTrips(benchmark::State& state, int burst, tp::sim::usb::SimulatedDevice& device,
                Arrivals& sink)
{
    std::vector<double> samples;
    samples.reserve(1 << 16);
    std::vector<Bytes> reports;
    for (int i = 0; i < burst; ++i)
        reports.push_back(report(static_cast<unsigned>(i)));
    for (auto _ : state) {
        const unsigned long expected = sink.count() + reports.size();
        const auto start = Clock::now();
        for (const Bytes& r : reports)
            device.sendReport(r);
        if (!sink.waitFor(expected)) {
            state.SkipWithError("a report did not arrive");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * burst);
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["p50_us"] = samples[samples.size() / 2] * 1e6;
    state.counters["p99_us"] = samples[samples.size() * 99 / 100] * 1e6;
}

// The plug-in bound by the host's runtime. state.range(0): reports per round trip;
// state.range(1): the input manager forwards raw reports to the PC (a copy and a
// ZorlanUSBEvent per report), or not.
void pluginReportToTouch(benchmark::State& state)
{
    Logger::Instance()->clrMask(oidAll);
    PHALKeeper::Instance()->getInputManager()->setForwardReports(state.range(1) != 0);
    tp::sim::usb::SimulatedDevice device(nullptr, 1000);
    Arrivals arrivals;
    TouchArrivals sink(arrivals);
    host::setTouchSink(&sink);

    host::usb::AttachOptions options;
    options.pluginDir = BENCH_PLUGIN_DIR;
    options.driverTable = BENCH_DRIVER_TABLE;
    std::string error;
    std::unique_ptr<host::usb::UsbDevice> attached = host::usb::attach(
        host::usb::hidDevice(0x04E7, 0x0022, Bytes{0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0xC0}),
        device.node(), options, &error);
    if (!attached || !attached->bound()) {
        state.SkipWithError(("cannot attach the IntelliTouch plug-in: " + error).c_str());
        host::setTouchSink(nullptr);
        return;
    }
    attached->startReading();
    roundTrips(state, static_cast<int>(state.range(0)), device, arrivals);
    device.unplug();
    attached->waitReading(5000);
    attached.reset();
    host::setTouchSink(nullptr);
    PHALKeeper::Instance()->getInputManager()->setForwardReports(false);
}
BENCHMARK(pluginReportToTouch)
    ->ArgNames({"burst", "forward"})
    ->ArgsProduct({{1, 1024}, {0, 1}})
    ->UseManualTime();

// The least a reader costs: read() the node, hand the bytes on. state.range(0): reports per
// round trip.
void plainReaderOfTheNode(benchmark::State& state)
{
    tp::sim::usb::SimulatedDevice device(nullptr, 1000);
    Arrivals arrivals;
    const int fd = open(device.node().c_str(), O_RDWR);
    if (fd < 0) {
        state.SkipWithError("cannot open the simulated node");
        return;
    }
    std::thread reader([&] {
        unsigned char buffer[64];
        for (;;) {
            const ssize_t n = read(fd, buffer, 8);
            if (n > 0) {
                benchmark::DoNotOptimize(buffer[2]);
                arrivals.arrived();
            } else if (n < 0 && errno != ETIMEDOUT) {
                return;
            }
        }
    });
    roundTrips(state, static_cast<int>(state.range(0)), device, arrivals);
    device.unplug();
    reader.join();
    close(fd);
}
BENCHMARK(plainReaderOfTheNode)->ArgName("burst")->Arg(1)->Arg(1024)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
