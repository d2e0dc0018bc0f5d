/*
 * Implements the USB conformance suite that TP_USB_CONFORMANCE instantiates for each plug-in. Each
 * test builds its own harness from GetParam() through harnessFor, creates handlers through the
 * plug-in's factory and binds them to the host's raw device, usually through Bound. The report
 * tests run the handler's readData in a UsbReader while the simulated device sends reports, then
 * read what EventRecorder captured once the reader has finished. LogCapture, AllocationCounter and
 * objectBytes snapshots are taken only around the step under test, so setup does not count toward
 * what is checked.
 */
#include "sim/testkit/UsbConformance.h"

#include <limits.h>
#include <malloc.h>

#include <random>
#include <thread>

#include "contract/HandlerRecord.h"
#include "contract/USBTouchHandler.h"
#include "sim/testkit/AllocationCounter.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbPluginHarness.h"

namespace tp::testkit {

using namespace std::chrono_literals;
using sim::usb::Bytes;

// The parameter name becomes part of every test's name. Google Test accepts only letters, digits
// and underscores there, so a case given through TP_USB_CONFORMANCE_CASE needs a plugin string of
// that form.
std::string usbConformanceName(const ::testing::TestParamInfo<UsbConformanceCase>& info)
{
    return info.param.plugin;
}

// The descriptor-taking constructor is used only when the case carries descriptors of its own;
// otherwise the harness is built from the plug-in name alone.
std::unique_ptr<UsbPluginHarness> harnessFor(const UsbConformanceCase& c, int idleTimeoutMs)
{
    if (c.descriptors)
        return std::make_unique<UsbPluginHarness>(c.plugin, *c.descriptors, idleTimeoutMs);
    return std::make_unique<UsbPluginHarness>(c.plugin, idleTimeoutMs);
}

// Programs that link the test kit but instantiate no USB case are fine.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UsbConformance);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UsbThreads);

namespace {

// "[<tag>] Read data  exitted w/ error"; the analog handler's line has one space after "data".
const char kReadFailure[] = "exitted w/ error";

// A handler from the factory, bound to the host's raw device.
struct Bound {
    // Owns the handler through the host's pointer type; its deleter carries the plug-in, as the
    // destructor test relies on. It must stay declared before handler, because the initializer
    // list calls touchHandler(owned) after create() has filled it.
    host::UsbHandlerPtr owned;
    // Null when touchHandler finds no ZorlanTouchHandler in owned; Bound is then false and no
    // binding is tried.
    ZorlanTouchHandler* handler = nullptr;

    // A refused binding adds a non-fatal failure but leaves handler set, so Bound still converts
    // to true and the test goes on with an unbound handler.
    explicit Bound(UsbPluginHarness& h) : owned(h.create()), handler(h.touchHandler(owned))
    {
        if (handler && !h.bind(*handler))
            ADD_FAILURE() << h.name() << " refused the device (InitTouchHandler)";
    }
    explicit operator bool() const { return handler != nullptr; }
    ZorlanTouchHandler* operator->() const { return handler; }
};

// Reports the plug-in understands: its emulator's stroke, or made-up ones of a report's size.
std::vector<Bytes> someReports(UsbPluginHarness& h, uint32_t reportSize, size_t count)
{
    // The emulator's stroke is copied once, so the loop below can cycle through it without asking
    // the emulator again.
    std::vector<Bytes> stroke;
    if (h.emulator())
        for (const sim::TimedReport& r : h.emulator()->stroke())
            stroke.push_back(r.bytes);
    std::vector<Bytes> out;
    for (size_t i = 0; i < count; ++i) {
        if (!stroke.empty()) {
            // Cycles the stroke: with a 4-report stroke and count 6, the result is stroke[0..3],
            // then stroke[0] and stroke[1].
            out.push_back(stroke[i % stroke.size()]);
            continue;
        }
        // A report size of 0 falls back to 8-byte reports.
        Bytes r(reportSize ? reportSize : 8);
        for (size_t b = 0; b < r.size(); ++b)
            r[b] = static_cast<uint8_t>(i * 31 + b + 1);
        out.push_back(r);
    }
    return out;
}

// The handler's whole object as bytes (its allocation, as the heap knows it).
std::vector<unsigned char> objectBytes(const ZorlanTouchHandler* handler)
{
    // dynamic_cast to void* yields the start of the most-derived object, which is the pointer the
    // allocator returned. malloc_usable_size needs that pointer, so the handler must be a heap
    // object. The usable size can exceed the object's own size, so the snapshot may include slack
    // bytes after it.
    void* object = const_cast<void*>(dynamic_cast<const void*>(handler));
    const unsigned char* p = static_cast<const unsigned char*>(object);
    return std::vector<unsigned char>(p, p + malloc_usable_size(object));
}

// Ports 0-3 are the range the report-descriptor tests treat as valid.
std::vector<bool> readyFlags(ZorlanTouchHandler* handler)
{
    std::vector<bool> flags;
    for (int port = 0; port < 4; ++port)
        flags.push_back(handler->deviceReady(port));
    return flags;
}

// Holds the fields of a USB control request that requestBlock needs. In wValue the high byte is
// the descriptor type and the low byte is its index, so 0x2200 asks for descriptor type 0x22 at
// index 0.
struct Request {
    uint8_t bmRequestType;
    uint8_t bRequest;
    // Every entry in kReportDescriptorRequests has bRequest 6 and 0x22 in this field's high byte.
    // Each entry in kOtherRequests differs in one of the two, or has 0x22 in the low byte only.
    uint16_t wValue;
    uint16_t wIndex;
};

// GET_DESCRIPTOR of the HID report descriptor, whatever the request type and index.
const Request kReportDescriptorRequests[] = {
    {0x81, 6, 0x2200, 0},  // standard, interface
    {0x80, 6, 0x2200, 0},  // standard, device
    {0xA1, 6, 0x2201, 1},  // class
    {0xC1, 6, 0x22FF, 0},  // vendor
    {0x21, 6, 0x2200, 0},  // OUT direction
    {0x00, 6, 0x2203, 2},
};

// Requests that are not that one.
const Request kOtherRequests[] = {
    {0x80, 6, 0x0100, 0},       // device descriptor
    {0x80, 6, 0x0200, 0},       // configuration descriptor
    {0x80, 6, 0x0300, 0},       // string: languages
    {0x80, 6, 0x0302, 0x0409},  // string 2
    {0x81, 6, 0x2100, 0},       // HID descriptor
    {0x81, 6, 0x2300, 0},       // physical descriptor
    {0x81, 6, 0x0022, 0},       // 0x22 in the index byte
    {0x00, 7, 0x2200, 0},       // SET_DESCRIPTOR
    {0xA1, 1, 0x2200, 0},       // GET_REPORT
    {0x21, 0x0A, 0x0000, 0},    // SET_IDLE
    {0xC0, 0x06, 0x0000, 0},    // vendor request 6
};

}  // namespace

TEST_P(UsbConformance, FactoryGivesAHandlerOnTheNodeAndLogsOneCreationLine)
{
    auto h = harnessFor(GetParam());
    ASSERT_TRUE(h->plugin());
    EXPECT_TRUE(h->plugin()->isUsb());
    // The capture starts after the harness exists, so only lines logged by create() are counted.
    LogCapture log;
    host::UsbHandlerPtr owned = h->create();
    ASSERT_TRUE(owned);
    if (GetParam().has(UsbOpt::moreLogLines)) {
        EXPECT_FALSE(log.messages().empty()) << "no creation line";
    } else {
        EXPECT_EQ(log.messages().size(), 1u) << "one creation line, nothing else";
    }
    // owned holds an InputHandler-side pointer; the factory's object must also be a
    // ZorlanUSBTouchHandler.
    EXPECT_TRUE(dynamic_cast<ZorlanUSBTouchHandler*>(owned.get()));
    ZorlanTouchHandler* handler = h->touchHandler(owned);
    EXPECT_STREQ(handler->deviceName(), h->device().node().c_str());
    EXPECT_GE(handler->descriptor(), 0) << "the device node is not open";
    EXPECT_GE(handler->packetCapacity(), static_cast<int>(ZorlanTouchHandler::USB_PACKET_SIZE));
}

TEST_P(UsbConformance, ConstructorStartsFromTheFrameworkDefaults)
{
    auto h = harnessFor(GetParam());
    host::UsbHandlerPtr owned = h->create();
    ZorlanTouchHandler* handler = h->touchHandler(owned);
    ASSERT_TRUE(handler);
    // A value of 1 proves the constructor set the flag, since the framework leaves it at 0.
    EXPECT_EQ(handler->calibrationFlag(), 1);  // the framework starts it at 0
    // Plug-ins that keep the framework's bookkeeping as it was are exempt from the zero checks
    // below.
    if (GetParam().has(UsbOpt::keepsBookkeeping))
        return;
    // The framework starts these at 0 as well: what this catches is a constructor that leaves
    // anything else in them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(handler->stateFlag(i), 0) << "flag " << i;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(handler->stateCounter(i), 0) << "counter " << i;
    EXPECT_EQ(handler->readLength(), 0);
}

TEST_P(UsbConformance, BindingRefusesADeviceWithoutAPortRecord)
{
    auto h = harnessFor(GetParam());
    const DeviceInfoPtr raw = h->raw();
    ASSERT_TRUE(raw);
    const struct {
        const char* what;
        DeviceInfoPtr device;
    } refused[] = {
        {"no device", DeviceInfoPtr()},
        {"a device without a port record", DeviceInfoPtr(new ZorlanRawUSBDevice(7))},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // A fresh handler is used for each case, so one refusal cannot affect the next.
        host::UsbHandlerPtr owned = h->create();
        ZorlanTouchHandler* handler = h->touchHandler(owned);
        ASSERT_TRUE(handler);
        DeviceInfoPtr device = c.device;
        EXPECT_FALSE(handler->InitTouchHandler(device));
        // Still usable: the host's device binds afterwards.
        EXPECT_TRUE(h->bind(*handler));
        EXPECT_EQ(handler->boundDevice(), raw);
        EXPECT_EQ(handler->deviceId(), raw->getDeviceId());
        EXPECT_EQ(handler->deviceEndpoint(), raw->getDevicePort()->touch_ep);
    }
}

TEST_P(UsbConformance, ReadTimeOutsAreRetriedSilentlyAndAnyOtherErrorEndsReadingOnce)
{
    // An idle time-out of 5 ms makes the 60 ms sleep below cover about twelve read time-outs.
    auto h = harnessFor(GetParam(), 5);
    Bound b(*h);
    ASSERT_TRUE(b);
    // The capture starts after binding, so only lines logged by readData are counted.
    LogCapture log;
    std::atomic<bool> returned{false};
    int result = -1;
    // result is written on the reader thread and read only after join(), which orders the two.
    // returned is atomic because the main thread polls it while the reader runs.
    std::thread reader([&] {
        result = b->readData();
        returned = true;
    });
    std::this_thread::sleep_for(60ms);  // a dozen time-outs
    EXPECT_FALSE(returned) << "readData ended on a time-out";
    // Google Test streams the message only when the expectation fails, so messages()[0] is read
    // only when at least one line exists.
    EXPECT_TRUE(log.messages().empty()) << "a time-out was logged: " << log.messages()[0];
    h->device().unplug();  // reads fail with ENODEV from now on
    // Polls for up to 5000 × 1 ms after the unplug.
    for (int i = 0; i < 5000 && !returned; ++i)
        std::this_thread::sleep_for(1ms);
    if (!returned) {
        ADD_FAILURE() << "readData still reading 5 s after the device was unplugged";
        std::fflush(nullptr);
        // A reader stuck in readData can be neither joined nor left joinable without
        // std::terminate, so the process ends here. The flush comes first because _Exit does not
        // flush stdio.
        std::_Exit(1);
    }
    reader.join();
    EXPECT_EQ(result, 0);
    const bool silent = GetParam().has(UsbOpt::silentReadFailure);
    if (!GetParam().has(UsbOpt::moreLogLines)) {
        // The exact line count is checked only for handlers that log no lines of their own; the
        // read-failure line is still counted on its own below.
        EXPECT_EQ(log.messages().size(), silent ? 0u : 1u);
    }
    EXPECT_EQ(log.count(kReadFailure), silent ? 0u : 1u);
    if (!silent) {
        EXPECT_EQ(log.levelOf(kReadFailure), "ERROR");
    }
}

TEST_P(UsbConformance, ReportDescriptorFetchSetsTheRequestingPortAlone)
{
    if (GetParam().has(UsbOpt::noReportDescriptorWatch))
        GTEST_SKIP() << "no report-descriptor watch";
    auto h = harnessFor(GetParam());
    sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    for (const Request& r : kReportDescriptorRequests) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << "request " << int(r.bmRequestType) << " " << r.wValue);
        // A fresh binding for each request makes the flags start from the constructor's state.
        Bound b(*h);
        ASSERT_TRUE(b);
        // want starts from the flags as they are, and each port's fetch sets only that port. After
        // port 2, ports 0-2 are expected true and port 3 unchanged.
        std::vector<bool> want = readyFlags(b.handler);
        for (int port = 0; port < 4; ++port) {
            LECB request = requestBlock(r.bmRequestType, r.bRequest, r.wValue, r.wIndex, 0xFF);
            EXPECT_EQ(b->local_handler(&request, fds, port), 0) << "the host answers it";
            want[port] = true;
            EXPECT_EQ(readyFlags(b.handler), want) << "after port " << port;
        }
    }
}

TEST_P(UsbConformance, OtherRequestsSetNoReadyFlag)
{
    if (GetParam().has(UsbOpt::noReportDescriptorWatch))
        GTEST_SKIP() << "no report-descriptor watch";
    auto h = harnessFor(GetParam());
    sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    Bound b(*h);
    ASSERT_TRUE(b);
    // One snapshot serves every request: no request on any port may set a flag.
    const std::vector<bool> before = readyFlags(b.handler);
    for (const Request& r : kOtherRequests) {
        for (int port = 0; port < 4; ++port) {
            LECB request = requestBlock(r.bmRequestType, r.bRequest, r.wValue, r.wIndex, 0xFF);
            // The return value is not checked; only the flags matter here.
            b->local_handler(&request, fds, port);
        }
        EXPECT_EQ(readyFlags(b.handler), before) << std::hex << "request " << int(r.bmRequestType)
                                                 << " " << int(r.bRequest) << " " << r.wValue;
    }
}

TEST_P(UsbConformance, ReportDescriptorFetchOnAPortOutsideTheRangeWritesNothing)
{
    if (GetParam().has(UsbOpt::noReportDescriptorWatch))
        GTEST_SKIP() << "no report-descriptor watch";
    auto h = harnessFor(GetParam());
    sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    Bound b(*h);
    ASSERT_TRUE(b);
    // Covers values just outside 0-3 as well as the int extremes.
    for (int port : {-1, 4, 5, 1000, INT_MIN, INT_MAX}) {
        // The handler is re-read before each port, so each port's fetch is judged on its own.
        const std::vector<unsigned char> before = objectBytes(b.handler);
        LECB request = requestBlock(0x81, 6, 0x2200, 0, 0xFF);
        EXPECT_EQ(b->local_handler(&request, fds, port), 0) << "port " << port;
        EXPECT_TRUE(objectBytes(b.handler) == before) << "port " << port << " changed the handler";
        EXPECT_FALSE(b->deviceReady(port)) << "port " << port;
    }
}

TEST_P(UsbConformance, PostingAReportFreesThePreviousCopyWhileEventsKeepTheirBytes)
{
    if (GetParam().has(UsbOpt::ownForwardingGate))
        GTEST_SKIP() << "the handler's own forwarding gate";
    auto h = harnessFor(GetParam());
    Bound b(*h);
    ASSERT_TRUE(b);
    const DeviceInfoPtr raw = h->raw();
    const uint32_t reportSize = b->reportSize();
    ASSERT_GT(reportSize, 0u);
    EventRecorder events;
    // The gate is opened so every report read is posted as an event.
    ForwardingGate gate(b.handler, true);
    const std::vector<Bytes> sent = someReports(*h, reportSize, 6);
    {
        UsbReader reader(*b.handler, h->device());
        for (const Bytes& r : sent)
            h->device().sendReport(r);
        // The reader finishes inside this scope, so every posting is complete before the events
        // are read.
        reader.finish();
    }
    // Every event is read only now, after the reports that followed it freed its copy.
    const auto& postings = events.postings();
    ASSERT_EQ(postings.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const EventRecorder::Posting& p = postings[i];
        ASSERT_TRUE(p.report) << "not a ZorlanUSBEvent";
        // An event holds at most reportSize bytes. For example, a 10-byte report with a report
        // size of 8 is compared on its first 8 bytes.
        const size_t n = std::min<size_t>(sent[i].size(), reportSize);
        EXPECT_EQ(Bytes(p.report->data(), p.report->data() + p.report->length()),
                  Bytes(sent[i].begin(), sent[i].begin() + n));
        EXPECT_EQ(p.report->getType(), Event::USB_REPORT);
        EXPECT_EQ(p.report->deviceType(), ZorlanUSBEvent::DEVICE_TOUCH);
        EXPECT_EQ(p.report->route(), ZorlanUSBEvent::ROUTE_TO_PC);
        EXPECT_EQ(p.report->deviceId(), raw->getDeviceId());
        EXPECT_EQ(p.report->endpoint(), b->deviceEndpoint());
        EXPECT_TRUE(p.previousCopyFreed) << "the copy of the report before is still held";
        // The last event's copy is excluded: it is still held by the handler as lastReport.
        if (i + 1 < sent.size()) {
            EXPECT_TRUE(p.copy.expired()) << "a later report did not free this copy";
        }
    }
    ASSERT_TRUE(b->lastReport());
    const size_t last = std::min<size_t>(sent.back().size(), reportSize);
    EXPECT_EQ(Bytes(b->lastReport().get(), b->lastReport().get() + last),
              Bytes(sent.back().begin(), sent.back().begin() + last));
}

TEST_P(UsbConformance, RandomReportsOfAnyLengthNeverCrashTheHandler)
{
    auto h = harnessFor(GetParam());
    const DeviceInfoPtr raw = h->raw();
    ASSERT_TRUE(raw);
    const int ownSize = raw->getDevicePort()->touch_size;
    // A fixed seed makes every run send the same lengths and bytes.
    std::mt19937 random(20240611);
    for (int reportSize : {ownSize, 1024}) {
        for (bool forwarding : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "report size " << reportSize << (forwarding ? ", forwarding" : ""));
            // The port record's size is changed before Bound binds, so the handler reads the new
            // size at binding.
            raw->getDevicePort()->touch_size = reportSize;
            Bound b(*h);
            ASSERT_TRUE(b);
            EventRecorder events;
            ForwardingGate gate(b.handler, forwarding);
            size_t sent = 0;
            {
                UsbReader reader(*b.handler, h->device());
                // The first 14 reports take these boundary lengths; later ones take a random
                // length from 0 to 1100.
                const size_t lengths[] = {0, 1, 2, 5, 6, 7, 8, 9, 63, 64, 255, 1023, 1024, 1100};
                for (int i = 0; i < 150; ++i) {
                    Bytes r(i < 14 ? lengths[i] : random() % 1101);
                    for (auto& byte : r)
                        byte = static_cast<uint8_t>(random());
                    h->device().sendReport(r);
                    ++sent;
                }
                reader.finish();
            }
            // Every report sent must have been read by the handler.
            EXPECT_EQ(h->device().reportsRead(), sent);
            // The sum exists to make every byte of every posted report be read after the reader
            // has ended; the bound checked on it is always met.
            long sum = 0;  // every posted report is still there to be read
            for (const EventRecorder::Posting& p : events.postings())
                if (p.report)
                    for (size_t i = 0; i < p.report->length(); ++i)
                        sum += p.report->data()[i];
            EXPECT_GE(sum, 0);
            // Replugging gives the next round a fresh device; touch_size stays as last set, and
            // the next round overwrites it before binding.
            h->replug();
        }
    }
}

TEST_P(UsbConformance, DeletingThroughInputHandlerRunsTheWholeDestructorChain)
{
    auto h = harnessFor(GetParam());
    const DeviceInfoPtr raw = h->raw();
    ASSERT_TRUE(raw);
    // Creating and dropping one handler first makes the host's first-use allocations happen
    // outside the counter.
    h->create().reset();  // first use of the host's singletons allocates for good
    // This is the device's use count with no handler holding it; each later check compares against
    // it.
    const long rawUses = raw.use_count();
    const int liveBefore = HandlerRecord::liveHandlers();

    // What the constructor and the binding allocate, the destructors free.
    long leaked = 0;
    {
        AllocationCounter counter;
        host::UsbHandlerPtr owned = h->create();
        ZorlanTouchHandler* handler = h->touchHandler(owned);
        ASSERT_TRUE(handler);
        EXPECT_TRUE(h->bind(*handler));
        EXPECT_EQ(HandlerRecord::liveHandlers(), liveBefore + 1);
        // A copy of the deleter's plugin is held across the plain delete, since a released pointer
        // no longer goes through the deleter.
        auto keepLoaded = owned.get_deleter().plugin;
        InputHandler* base = owned.release();
        // Deleting through InputHandler* runs the whole destructor chain only if the base
        // destructor is virtual.
        delete base;
        // The count is read while the counter still lives, after the delete.
        leaked = counter.live();
    }
    EXPECT_EQ(leaked, 0) << "blocks allocated by the handler were not freed";
    EXPECT_EQ(HandlerRecord::liveHandlers(), liveBefore) << "the framework destructor did not run";
    EXPECT_EQ(raw.use_count(), rawUses) << "the handler still holds the device";

    // A handler that read and forwarded reports lets go of its copy and of the device.
    host::UsbHandlerPtr owned = h->create();
    ZorlanTouchHandler* handler = h->touchHandler(owned);
    ASSERT_TRUE(handler);
    ASSERT_TRUE(h->bind(*handler));
    // Binding adds exactly one holder of the device.
    EXPECT_EQ(raw.use_count(), rawUses + 1);
    {
        ForwardingGate gate(handler, true);
        UsbReader reader(*handler, h->device());
        for (const Bytes& r : someReports(*h, handler->reportSize(), 3))
            h->device().sendReport(r);
        reader.finish();
    }
    // A weak copy of the last report lets the test see whether it is freed, without keeping it
    // alive.
    const boost::weak_ptr<unsigned char[]> copy = handler->lastReport();
    auto keepLoaded = owned.get_deleter().plugin;
    InputHandler* base = owned.release();
    delete base;
    EXPECT_TRUE(copy.expired()) << "the last report copy outlived the handler";
    EXPECT_EQ(raw.use_count(), rawUses) << "the handler still holds the device";
    EXPECT_EQ(HandlerRecord::liveHandlers(), liveBefore);
}

}  // namespace tp::testkit
