// IRTouch frames: the status byte decides touch, reports of id 0 go to the PC undecoded, and
// thin pass-through (on from the start) keeps reports from the PC but not from the copy.

#include "usb/ZorlanIRTouchHandler/ZorlanIRTouchHandler.h"

#include <functional>

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "usb/UsbCommon/testing/BoundHandler.h"

TP_USB_CONFORMANCE(ZorlanIRTouchHandler);
TP_HANDLER_TABLE_TEST(ZorlanIRTouchHandler);

namespace {

using tp::sim::usb::Bytes;
using tp::testkit::EventRecorder;
using tp::testkit::LogCapture;
using tp::testkit::UsbPluginHarness;

// Calls back, on the reader's thread, for every touch the handler reports.
struct TouchHook : host::TouchSink {
    std::function<void(const host::TouchReport&)> hook;
    host::TouchSink* previous;
    explicit TouchHook(std::function<void(const host::TouchReport&)> f) : hook(std::move(f))
    {
        previous = host::setTouchSink(this);
    }
    ~TouchHook() override { host::setTouchSink(previous); }
    void touch(const host::TouchReport& t) override { hook(t); }
};

// A bound handler of the plug-in on its emulated frame.
struct Frame : usb_testing::BoundHandler {
    Frame() : BoundHandler("ZorlanIRTouchHandler") {}
};

Bytes report(uint8_t id, uint8_t status) { return {id, status, 0x34, 0x12, 0x78, 0x56}; }

TEST(ZorlanIRTouchHandler, StatusByteDecidesTouch)
{
    const struct {
        uint8_t status;
        bool down;
        const char* unknown;  // the line an unexpected status gives, or null
    } cases[] = {
        {0x81, true, nullptr},
        {0x82, true, nullptr},
        {0x84, false, nullptr},
        {0x80, false, "unknown byte = 80"},
        {0x00, false, "unknown byte = 0"},
        {0xFF, false, "unknown byte = ff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "status " << int(c.status));
        Frame f;
        LogCapture log;
        f.play({report(0x01, c.status)});
        const auto touches = f.h.touches().reports();
        ASSERT_EQ(touches.size(), 1u);
        EXPECT_EQ(touches[0].down, c.down);
        EXPECT_EQ(touches[0].raw, GfPoint(0x1234, 0x5678));
        EXPECT_EQ(log.count("[ZorlanIRTouchHandler] raw touch input x=1234, y=5678"), 1u);
        EXPECT_EQ(log.count("unknown byte"), c.unknown ? 1u : 0u);
        if (c.unknown) {
            EXPECT_EQ(log.count(c.unknown), 1u);
        }
    }
}

TEST(ZorlanIRTouchHandler, ReportOfIdZeroIsForwardedButNotDecoded)
{
    Frame f;
    EventRecorder events;
    tp::testkit::ForwardingGate gate(f.handler, true);
    f.play({report(0x00, 0x81), report(0x01, 0x81), report(0x00, 0x84)});
    EXPECT_EQ(events.count(), 3u);
    EXPECT_EQ(f.h.touches().count(), 1u) << "only the report of id 1 is a touch";
}

TEST(ZorlanIRTouchHandler, ThinPassThroughFromTheStartPostsNothingButKeepsTheCopy)
{
    Frame f;
    EXPECT_TRUE(f.handler->thinPassthruMode());
    EventRecorder events;
    // At each touch the copy of its report is the handler's; the one before is gone.
    std::vector<boost::weak_ptr<unsigned char[]>> copies;
    std::vector<Bytes> copied;
    bool previousFreed = true;
    TouchHook hook([&](const host::TouchReport&) {
        const auto& copy = f.handler->lastReport();
        if (!copies.empty() && !copies.back().expired())
            previousFreed = false;
        copies.push_back(copy);
        copied.emplace_back(copy.get(), copy.get() + 6);
    });
    const std::vector<Bytes> sent = {report(0x01, 0x81), {0x01, 0x82, 0x00, 0x01, 0x00, 0x02}};
    f.play(sent);
    EXPECT_EQ(events.count(), 0u);
    EXPECT_EQ(copied, sent);
    EXPECT_TRUE(previousFreed);
}

TEST(ZorlanIRTouchHandler, ConstructorClearsTheReadyFlagsAndEndpointBeforeBinding)
{
    UsbPluginHarness h("ZorlanIRTouchHandler");
    host::UsbHandlerPtr owned = h.create();
    ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);
    ASSERT_TRUE(handler);
    for (int port = 0; port < 4; ++port)
        EXPECT_FALSE(handler->deviceReady(port)) << port;
    EXPECT_EQ(handler->deviceEndpoint(), 0);
    ASSERT_TRUE(h.bind(*handler));
    EXPECT_EQ(handler->reportSize(), h.raw()->touch_report_size());
    EXPECT_EQ(handler->deviceEndpoint(), h.raw()->getDevicePort()->touch_ep);
}

}  // namespace
