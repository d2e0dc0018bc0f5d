// Elo IntelliTouch USB: eight-byte reports decoded by byte position, each logged before
// anything else happens to it, forwarded to the PC while the input manager asks for it.

#include "usb/EloIntelliTouchDefaultUsbHandler/EloIntelliTouchDefaultUsbHandler.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "usb/UsbCommon/testing/BoundHandler.h"
#include "util/Logger.h"

TP_USB_CONFORMANCE(EloIntelliTouchDefaultUsbHandler);
TP_HANDLER_TABLE_TEST(EloIntelliTouchDefaultUsbHandler);

namespace {

using tp::sim::usb::Bytes;
using tp::testkit::LogCapture;
using tp::testkit::UsbPluginHarness;
using tp::testkit::UsbReader;

// The plug-in's name, given both to the bound handler and to the harness that loads the plug-in.
const char kName[] = "EloIntelliTouchDefaultUsbHandler";

// A bound handler of the plug-in on its emulated controller.
struct Controller : usb_testing::BoundHandler {
    Controller() : BoundHandler(kName) {}
};

// Posted events, each marked in the log where it happened.
struct LoggedPostings : host::EventSink {
    // Installed as the event sink while the object is built. The destructor puts the previous sink
    // back, so each test's postings stop with this object.
    host::EventSink* previous = host::setEventSink(this);
    int count = 0;
    ~LoggedPostings() override { host::setEventSink(previous); }
    // Each posting is counted and logged as "posted", so the log shows where it falls between the
    // report line and the decoded position.
    void posted(InputHandler*, std::unique_ptr<Event>) override
    {
        ++count;
        Logger::Instance()->DiagnosticString(oidInput, 1, "posted");
    }
};

TEST(EloIntelliTouchDefaultUsbHandler, DecodesPositionAndPressureByBytePosition)
{
    // X is bytes 2–3 and Y bytes 4–5, little-endian, and down means byte 6 is non-zero: 0x34,0x12
    // gives 0x1234 = 4660. The last case sets bytes 0, 1 and 7, yet it decodes at (0, 0) with
    // pressure 0x80 = 128, because those bytes are never read.
    const struct {
        Bytes report;
        bool down;
        GfPoint raw;
        const char* line;
    } cases[] = {
        {{0x00, 0x00, 0x34, 0x12, 0x78, 0x56, 0x00, 0x00},
         false,
         {0x1234, 0x5678},
         "x_pos[4660], y_pos[22136], touch[up], press[0]"},
        {{0x00, 0x00, 0x34, 0x12, 0x78, 0x56, 0x01, 0x00},
         true,
         {0x1234, 0x5678},
         "x_pos[4660], y_pos[22136], touch[down], press[1]"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         true,
         {0xFFFF, 0xFFFF},
         "x_pos[65535], y_pos[65535], touch[down], press[255]"},
        {{0x02, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0x7F},
         true,
         {0, 0},
         "x_pos[0], y_pos[0], touch[down], press[128]"},
    };
    Controller c;
    LogCapture log;
    std::vector<Bytes> reports;
    for (const auto& k : cases)
        reports.push_back(k.report);
    c.play(reports);
    const auto touches = c.h.touches().reports();
    // One decoded touch per report played, in order.
    ASSERT_EQ(touches.size(), std::size(cases));
    for (size_t i = 0; i < touches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(touches[i].down, cases[i].down);
        EXPECT_EQ(touches[i].raw, cases[i].raw);
        // Each report's decode logs its line exactly once, prefixed with the method's full
        // signature.
        EXPECT_EQ(log.count(std::string("virtual GfPoint EloIntelliTouchDefaultUsbHandler::"
                                        "extractPosition(const unsigned char*) ") +
                            cases[i].line),
                  1u);
    }
}

TEST(EloIntelliTouchDefaultUsbHandler, EveryReportIsLoggedFirstAndForwardedOnlyWhenAsked)
{
    const Bytes touch = {0x00, 0x00, 0x34, 0x12, 0x78, 0x56, 0x40, 0x00};
    // Five bytes, short of the eight-byte report.
    const Bytes shortReport = {0x00, 0x00, 0x34, 0x12, 0x78};
    for (bool forwarding : {false, true}) {
        SCOPED_TRACE(forwarding ? "forwarding" : "not forwarding");
        Controller c;
        tp::testkit::ForwardingGate gate(nullptr, forwarding);
        LoggedPostings postings;
        LogCapture log;
        c.play({touch, shortReport});
        // Report line, then the posting, then the position; a short report is not decoded.
        std::vector<std::string> want = {
            "[EloIntelliTouchDefaultUsbHandler] Report(8): 00 00 34 12 78 56 40",
            "posted",
            "x_pos[4660]",
            "[EloIntelliTouchDefaultUsbHandler] Report(5): 00 00 34 12 78",
            "posted",
            "Read data  exitted w/ error",  // the unplug
        };
        // Without forwarding nothing is posted, so both "posted" entries drop out and indices 0,
        // 2, 3 and 5 remain.
        if (!forwarding)
            want = {want[0], want[2], want[3], want[5]};
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NE(messages[i].find(want[i]), std::string::npos) << messages[i];
        // Both reports are posted when forwarding, the short one included. Only the full one is
        // decoded, with or without the gate.
        EXPECT_EQ(postings.count, forwarding ? 2 : 0);
        EXPECT_EQ(c.h.touches().count(), 1u);
    }
}

TEST(EloIntelliTouchDefaultUsbHandler, TheReadyLineNamesItsLocalHandler)
{
    Controller c;
    tp::sim::usb::SimulatedPcPort pc;
    int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
    LogCapture log;
    // A standard GET_DESCRIPTOR request from the host (0x81 to an interface, request 6) for the
    // HID report descriptor (type 0x22 in the high byte), 0x40 bytes long. After it, the handler
    // reports port 3 ready.
    LECB request = tp::testkit::requestBlock(0x81, 6, 0x2200, 0, 0x40);
    EXPECT_EQ(c.handler->local_handler(&request, fds, 3), 0);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "virtual int EloIntelliTouchDefaultUsbHandler::local_handler("
                                  "LECB*, int*, int) setting touch driver ready on phub(3)"}));
    EXPECT_TRUE(c.handler->deviceReady(3));
}

TEST(EloIntelliTouchDefaultUsbHandler, ReportsAreEightBytesWhateverTheDeviceSays)
{
    // The device's own touch size, whether 0 or above or below eight, never changes the report
    // size, and a 12-byte read is posted as 8 bytes.
    for (int32_t deviceSize : {0, 3, 8, 64}) {
        SCOPED_TRACE(deviceSize);
        UsbPluginHarness h(kName);
        h.raw()->getDevicePort()->touch_size = deviceSize;
        host::UsbHandlerPtr owned = h.create();
        ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);
        // The handler is null-checked before it is bound, and a failure stops this pass.
        ASSERT_TRUE(handler && h.bind(*handler));
        EXPECT_EQ(handler->reportSize(), 8u);
        tp::testkit::EventRecorder events;
        tp::testkit::ForwardingGate gate(handler, true);
        {
            UsbReader reader(*handler, h.device());
            h.device().sendReport(Bytes(12, 0x11));
            reader.finish();
        }
        ASSERT_EQ(events.count(), 1u);
        EXPECT_EQ(events.postings()[0].report->length(), 8u);
    }
}

}  // namespace
