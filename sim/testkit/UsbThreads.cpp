// A USB plug-in's handler with everything the host runs around it at once: the reader on a
// stream of reports, the pass-through ports serving the PC's requests (the report-descriptor
// watch among them) and reading the ready flags, the timer service firing the handler's
// timers, and the input manager's forwarding flag changing. Run under ThreadSanitizer.

#include <thread>

#include "contract/PHALKeeper.h"
#include "contract/USBTouchHandler.h"
#include "host/usb/PassThroughPort.h"
#include "sim/testkit/UsbConformance.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "sim/usb/EmulatedPc.h"

namespace tp::testkit {

using namespace std::chrono_literals;

namespace {

// What the emulated PC sees, from whichever thread shows it.
class PcLines {
public:
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_lines.push_back(line);
    }
    size_t count(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> g(m_lock);
        size_t n = 0;
        for (const std::string& l : m_lines)
            n += l.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Posted reports go to the PC on port 0, as the host sends them to its interrupt endpoint.
class ToThePc : public host::EventSink {
public:
    explicit ToThePc(sim::usb::EmulatedPc& pc) : m_pc(pc) { m_previous = host::setEventSink(this); }
    ~ToThePc() override { host::setEventSink(m_previous); }
    void posted(InputHandler*, std::unique_ptr<Event> event) override
    {
        if (const ZorlanUSBEvent* r = dynamic_cast<const ZorlanUSBEvent*>(event.get()))
            m_pc.report(r->data(), r->length());
    }

private:
    sim::usb::EmulatedPc& m_pc;
    host::EventSink* m_previous;
};

}  // namespace

TEST_P(UsbThreads, ReaderPassThroughAndTimersRunTogether)
{
    auto h = harnessFor(GetParam());
    host::usb::UsbDevice* device = h->attached();
    ASSERT_TRUE(device && device->bound());
    ZorlanTouchHandler* handler = device->handler();
    ForwardingGate gate(handler, true);

    PcLines lines;
    sim::usb::SimulatedPcPort pcPort;
    sim::usb::EmulatedPc pc(pcPort, [&](const std::string& l) { lines.add(l); });
    ToThePc toThePc(pc);
    host::usb::PassThroughPort port0(0, pcPort.hostAnswerFd(), pcPort.hostDataFd());
    port0.present(device);
    sim::usb::SimulatedPcPort otherPort;
    host::usb::PassThroughPort port1(1, otherPort.hostAnswerFd(), otherPort.hostDataFd());
    port1.present(device);

    std::atomic<bool> stop{false};
    device->startReading();
    std::thread serving([&] {
        port0.run(
            [&](const LECB&, host::usb::Answerer who) { pc.served(host::usb::answererName(who)); });
    });
    // Another port served by direct calls, the flags read meanwhile.
    std::thread direct([&] {
        int ready = 0;
        for (int i = 0; !stop; ++i) {
            LECB r = requestBlock(0x81, 6, i % 2 ? 0x2200 : 0x0100, 0, 0xFF);
            port1.serve(r);
            for (int p = 0; p < 4; ++p)
                ready += handler->deviceReady(p);
            ready += handler->thinPassthruMode();
            std::this_thread::sleep_for(200us);
        }
        EXPECT_GE(ready, 0);
    });
    std::thread timers([&] {
        for (int i = 0; !stop; ++i) {
            handler->timerStart(1 + i % 3, false, i % 4);
            std::this_thread::sleep_for(300us);
        }
        for (int id = 0; id < 4; ++id)
            handler->timerStop(id);
    });
    std::thread forwarding([&] {
        for (int i = 0; !stop; ++i) {
            PHALKeeper::Instance()->getInputManager()->setForwardReports(i % 4 != 0);
            handler->setThinPassthru(i % 4 == 1);
            std::this_thread::sleep_for(500us);
        }
        PHALKeeper::Instance()->getInputManager()->setForwardReports(true);
        handler->setThinPassthru(false);
    });

    pc.enumerate();  // fetches the report descriptor on port 0
    std::vector<sim::usb::Bytes> stroke;
    if (h->emulator())
        for (const sim::TimedReport& r : h->emulator()->stroke())
            stroke.push_back(r.bytes);
    ASSERT_FALSE(stroke.empty()) << "the reader plays the emulated controller's stroke";
    const size_t sent = 1000;
    for (size_t i = 0; i < sent; ++i) {
        h->device().sendReport(stroke[i % stroke.size()]);
        if (i % 10 == 0)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(h->device().waitDrained(10000));
    stop = true;
    direct.join();
    timers.join();
    forwarding.join();
    h->device().unplug();
    EXPECT_TRUE(device->waitReading(10000)) << "the reader kept reading after the unplug";
    pcPort.disconnect();
    serving.join();

    EXPECT_EQ(h->device().reportsRead(), sent);
    EXPECT_GT(h->touches().count(), 0u);
    if (!GetParam().has(UsbOpt::ownForwardingGate)) {
        EXPECT_GT(lines.count("pc report "), 0u) << "no report reached the PC";
    }
    if (!GetParam().has(UsbOpt::noReportDescriptorWatch)) {
        EXPECT_TRUE(handler->deviceReady(0));
        EXPECT_TRUE(handler->deviceReady(1));
    }
}

}  // namespace tp::testkit
