// Report-to-touch latency on the USB path: a report given to the simulated device node until
// the touch reaches the host's touch sink, through the real IntelliTouch plug-in bound by the
// host's USB runtime (its reader thread: read, forward when asked, processData, calibration,
// delivery). The reference is the least any reader of that node costs: a thread that reads
// the node and hands the bytes to a sink. Both hand each report over between the same two
// threads the same way, so the difference is what the plug-in and the framework add.
//
// Each iteration is one report's round trip, timed by hand; p50 and p99 are counters.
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
    // Waits until more than `seen` reports arrived; false after a second without one.
    bool waitBeyond(unsigned long seen)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(1), [&] { return m_count > seen; });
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

// Plays reports one at a time, each after the previous one arrived, and times each.
void roundTrips(benchmark::State& state, tp::sim::usb::SimulatedDevice& device, Arrivals& sink)
{
    std::vector<double> samples;
    samples.reserve(1 << 16);
    unsigned i = 0;
    for (auto _ : state) {
        const Bytes r = report(i++);
        const unsigned long seen = sink.count();
        const auto start = Clock::now();
        device.sendReport(r);
        if (!sink.waitBeyond(seen)) {
            state.SkipWithError("a report did not arrive");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["p50_us"] = samples[samples.size() / 2] * 1e6;
    state.counters["p99_us"] = samples[samples.size() * 99 / 100] * 1e6;
}

// The plug-in bound by the host's runtime; state.range(0): the input manager forwards raw
// reports to the PC (a copy and a ZorlanUSBEvent per report), or not.
void pluginReportToTouch(benchmark::State& state)
{
    Logger::Instance()->clrMask(oidAll);
    PHALKeeper::Instance()->getInputManager()->setForwardReports(state.range(0) != 0);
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
    roundTrips(state, device, arrivals);
    device.unplug();
    attached->waitReading(5000);
    attached.reset();
    host::setTouchSink(nullptr);
    PHALKeeper::Instance()->getInputManager()->setForwardReports(false);
}
BENCHMARK(pluginReportToTouch)->ArgName("forward")->Arg(0)->Arg(1)->UseManualTime();

// The least a reader costs: read() the node, hand the bytes on.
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
    roundTrips(state, device, arrivals);
    device.unplug();
    reader.join();
    close(fd);
}
BENCHMARK(plainReaderOfTheNode)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
