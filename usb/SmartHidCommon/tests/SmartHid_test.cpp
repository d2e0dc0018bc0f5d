// The SMART HID handlers through their real plug-in files, case tables across the four: the
// report layouts, which reports are decoded and which only go to the PC, the pen-mode request
// at binding, and the PC's requests (a class SET_REPORT answered by the handler once pen mode
// is set and never passed to the controller, everything else left to the host).

#include <gtest/gtest.h>

#include <map>

#include "contract/USBTouchHandler.h"
#include "host/TimerService.h"
#include "host/usb/PassThroughPort.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbPluginHarness.h"
#include "usb/SmartHidCommon/testing/SmartUsbController.h"

namespace {

using smart::testing::ControlTransfer;
using smart::testing::ModeAnswer;
using smart::testing::SmartUsbController;
using tp::sim::usb::Bytes;
using tp::testkit::EventRecorder;
using tp::testkit::LogCapture;
using tp::testkit::UsbPluginHarness;
using tp::testkit::UsbReader;

// kPlugins holds one plug-in per report layout, and every table-driven test below loops over all
// four in this order.
const char kA[] = "ZorlanSmartHandler_A";
const char kB[] = "ZorlanSmartHandler_B";
const char kID250[] = "ZorlanSmartHandlerID250";
const char kPodium[] = "ZorlanSmartPodiumHandler";
const char* const kPlugins[] = {kA, kB, kID250, kPodium};

// The Podium's touch timer waits for the test's clock.
struct ManualTime {
    // The clock stays manual only while the object lives: the destructor puts it back even when an
    // ASSERT leaves the test early.
    ManualTime() { host::TimerService::instance().setManual(true); }
    ~ManualTime() { host::TimerService::instance().setManual(false); }
};

// A handler of the plug-in bound to its emulated controller.
struct Bound {
    // Declared before `owned`, so the handler is destroyed before the harness and its emulated
    // controller.
    UsbPluginHarness h;
    host::UsbHandlerPtr owned;
    // Points into `owned`, so it is valid only while `owned` holds the handler.
    ZorlanTouchHandler* handler = nullptr;

    // The mode answer is set before create() and bind(), because the pen-mode request is sent at
    // the first binding and the controller must already answer as the case says.
    explicit Bound(const std::string& plugin, ModeAnswer answer = ModeAnswer::Ack) : h(plugin)
    {
        controller()->modeAnswer = answer;
        owned = h.create();
        handler = UsbPluginHarness::touchHandler(owned);
        EXPECT_TRUE(handler && h.bind(*handler));
    }
    // Null when the harness's emulator is not a SmartUsbController.
    SmartUsbController* controller() { return dynamic_cast<SmartUsbController*>(h.emulator()); }
    void play(const std::vector<Bytes>& reports)
    {
        // The reader is in place before the first report is sent and is finished after the last,
        // so it is there for every report in `reports`.
        UsbReader reader(*handler, h.device());
        for (const Bytes& r : reports)
            h.device().sendReport(r);
        reader.finish();
    }
};

TEST(SmartHid, EachLayoutDecidesTouchAndPositionByItsBytes)
{
    // Each case is one report and what its layout must make of it. Build A's first case: byte 4 is
    // 0x40, and 0x40 & 0x4C = 0x40, so it is down; X is 0xFF * 257 = 0xFFFF and Y is 1 * 257 =
    // 257. Build A's sixth case: 0xB3 & 0x4C = 0, so it is up although most bits are set. The
    // Podium's 0x87 is up because Equals compares the whole byte, not bits.
    const struct {
        const char* plugin;
        Bytes report;
        bool down;
        GfPoint raw;
    } cases[] = {
        // Build A: touch bits 0x4C of byte 4; 8-bit coordinates in bytes 2 and 5, times 257.
        {kA, {0x02, 0, 0xFF, 0, 0x40, 0x01, 0, 0}, true, {0xFFFF, 257}},
        {kA, {0x02, 0, 0x00, 0, 0x80, 0xFF, 0, 0}, false, {0, 0xFFFF}},
        {kA, {0x02, 0, 0x10, 0, 0x30, 0x10, 0, 0}, false, {0x1010, 0x1010}},
        {kA, {0x02, 0, 0x01, 0, 0x04, 0x02, 0, 0}, true, {257, 514}},
        {kA, {0x02, 0, 0x01, 0, 0x08, 0x02, 0, 0}, true, {257, 514}},
        {kA, {0x02, 0, 0x01, 0, 0xB3, 0x02, 0, 0}, false, {257, 514}},
        // Build B: byte 1 not 0 and byte 7 1; 16-bit coordinates in bytes 2-5.
        {kB, {0x02, 0x01, 0x34, 0x12, 0x78, 0x56, 0, 1}, true, {0x1234, 0x5678}},
        {kB, {0x02, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1}, true, {0xFFFF, 0xFFFF}},
        {kB, {0x02, 0x00, 0x34, 0x12, 0x78, 0x56, 0, 1}, false, {0x1234, 0x5678}},
        {kB, {0x02, 0x01, 0x34, 0x12, 0x78, 0x56, 0, 2}, false, {0x1234, 0x5678}},
        {kB, {0x02, 0x01, 0x34, 0x12, 0x78, 0x56, 1, 0}, false, {0x1234, 0x5678}},
        // ID250: byte 1 0xE8; 8-bit coordinates in bytes 2 and 5.
        {kID250, {0x02, 0xE8, 0xFF, 0, 0, 0x01, 0, 0}, true, {0xFFFF, 257}},
        {kID250, {0x02, 0xE0, 0x80, 0, 0, 0x80, 0, 0}, false, {0x8080, 0x8080}},
        {kID250, {0x02, 0xE9, 0x80, 0, 0, 0x80, 0, 0}, false, {0x8080, 0x8080}},
        // Podium: byte 1 7; 16-bit coordinates in bytes 3-6.
        {kPodium, {0x01, 0x07, 0, 0x34, 0x12, 0x78, 0x56}, true, {0x1234, 0x5678}},
        {kPodium, {0x01, 0x06, 0, 0x34, 0x12, 0x78, 0x56}, false, {0x1234, 0x5678}},
        {kPodium, {0x01, 0x87, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false, {0xFFFF, 0xFFFF}},
    };
    // Which of them log the position of every report, and the touch byte of every touch-down.
    const std::map<std::string, std::pair<bool, bool>> lines = {{kA, {true, false}},
                                                                {kB, {false, false}},
                                                                {kID250, {true, true}},
                                                                {kPodium, {false, false}}};
    ManualTime time;
    for (const char* plugin : kPlugins) {
        SCOPED_TRACE(plugin);
        std::vector<Bytes> reports;
        std::vector<std::pair<bool, GfPoint>> want;
        // Adding a bool counts it as 0 or 1, so `downs` ends as the number of touch-down cases of
        // the plug-in.
        size_t downs = 0;
        for (const auto& c : cases) {
            if (c.plugin == std::string(plugin)) {
                reports.push_back(c.report);
                want.emplace_back(c.down, c.raw);
                downs += c.down;
            }
        }
        // The handler is bound before the capture starts, so the counts below are of the lines the
        // played reports cause.
        Bound b(plugin);
        LogCapture log;
        b.play(reports);
        const auto touches = b.h.touches().reports();
        // Every case report has the touch id and at least the layout's bytes, so each one yields a
        // touch, up ones included. Build A needs 1 + 5 = 6 bytes and gets 8.
        ASSERT_EQ(touches.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(touches[i].down, want[i].first) << "report " << i;
            EXPECT_EQ(touches[i].raw, want[i].second) << "report " << i;
        }
        const auto [logsPosition, logsTouchByte] = lines.at(plugin);
        // Position lines are counted per report, not per touch-down: up reports log their position
        // too.
        EXPECT_EQ(log.count("[ZORLAN_SMART_DRIVER] raw touch input x="),
                  logsPosition ? want.size() : 0u);
        if (logsPosition) {
            // This line comes from the first case of A and of ID250: X = 0xFF * 257 prints as
            // ffff, and Y = 1 * 257 = 257 prints as 101.
            EXPECT_EQ(log.count("raw touch input x=ffff, y=101"), 1u);
        }
        // Only ID250 logs the byte, and each of its down cases has byte 1 equal to 0xE8, so the
        // count equals `downs`.
        EXPECT_EQ(log.count("data[1] = e8"), logsTouchByte ? downs : 0u);
        if (logsTouchByte) {
            EXPECT_EQ(log.levelOf("data[1] = e8"), "Info");
        }
    }
}

// A touching report of the plug-in's layout, no longer than the layout needs.
Bytes touching(const std::string& plugin)
{
    // Each report is exactly decodedBytes long: A and ID250 take 6 bytes (last byte read is 5), B
    // takes 8 (tip at byte 7), and the Podium takes 7 (Y's high byte at 6). Dropping one byte
    // therefore makes the report one byte too short.
    if (plugin == kA)
        return {0x02, 0, 0x10, 0, 0x40, 0x20};
    if (plugin == kB)
        return {0x02, 0x01, 0x10, 0x00, 0x20, 0x00, 0, 1};
    if (plugin == kID250)
        return {0x02, 0xE8, 0x10, 0, 0, 0x20};
    return {0x01, 0x07, 0, 0x10, 0x00, 0x20, 0x00};
}

TEST(SmartHid, EveryReportGoesToThePcFromTheStartButOnlyWholeTouchReportsAreDecoded)
{
    ManualTime time;
    for (const char* plugin : kPlugins) {
        SCOPED_TRACE(plugin);
        const Bytes touch = touching(plugin);
        Bytes otherId = touch;
        // Swaps ids 1 and 2, so every plug-in gets a report with an id its layout does not decode.
        otherId[0] = touch[0] == 1 ? 2 : 1;
        const Bytes tooShort(touch.begin(), touch.end() - 1);
        // The whole touch report is sent last, so it is the one lastReport() must hold.
        const std::vector<Bytes> sent = {otherId, tooShort, touch};
        for (bool thin : {false, true}) {
            SCOPED_TRACE(thin ? "thin pass-through" : "raw reports to the PC");
            Bound b(plugin);
            // construct() leaves thin pass-through off and every port not ready; this is checked
            // before setThinPassthru changes the mode.
            EXPECT_FALSE(b.handler->thinPassthruMode());
            for (int port = 0; port < 4; ++port)
                EXPECT_FALSE(b.handler->deviceReady(port)) << port;
            b.handler->setThinPassthru(thin);
            EventRecorder events;
            b.play(sent);
            // Raw mode posts all three reports unchanged and in order, the undecoded ones too;
            // thin mode posts none.
            EXPECT_EQ(events.count(), thin ? 0u : sent.size());
            for (size_t i = 0; !thin && i < sent.size(); ++i) {
                const ZorlanUSBEvent* r = events.postings()[i].report;
                ASSERT_TRUE(r);
                EXPECT_EQ(Bytes(r->data(), r->data() + r->length()), sent[i]);
            }
            ASSERT_TRUE(b.handler->lastReport()) << "the copy is kept in thin mode too";
            EXPECT_EQ(
                Bytes(b.handler->lastReport().get(), b.handler->lastReport().get() + touch.size()),
                touch);
            // Of the three reports, only the last has both the touch id and enough bytes.
            ASSERT_EQ(b.h.touches().count(), 1u) << "only the whole touch report is decoded";
            EXPECT_TRUE(b.h.touches().reports()[0].down);
        }
    }
}

// Keeps the class SET_REPORTs to an interface (type 0x21, request 0x09), the form the pen-mode
// request takes; all other transfers are dropped.
std::vector<ControlTransfer> setReports(SmartUsbController& controller)
{
    std::vector<ControlTransfer> out;
    for (const ControlTransfer& t : controller.transfers())
        if (t.setup.bmRequestType == 0x21 && t.setup.bRequest == 0x09)
            out.push_back(t);
    return out;
}

TEST(SmartHid, BindingSendsThePenModeRequestOncePerHandlerWhateverTheControllerAnswers)
{
    for (const char* plugin : kPlugins) {
        for (ModeAnswer answer : {ModeAnswer::Ack, ModeAnswer::Replaced, ModeAnswer::Stall}) {
            SCOPED_TRACE(::testing::Message() << plugin << ", answer " << int(answer));
            UsbPluginHarness h(plugin);
            SmartUsbController* controller = dynamic_cast<SmartUsbController*>(h.emulator());
            ASSERT_TRUE(controller);
            controller->modeAnswer = answer;
            // `before` counts the requests from the host's own binding, so the assert below sees
            // only what this handler sends.
            ASSERT_TRUE(h.raw());  // the host's own handler is bound: one request already
            const size_t before = setReports(*controller).size();
            host::UsbHandlerPtr owned = h.create();
            ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);
            ASSERT_TRUE(handler);
            EXPECT_TRUE(h.bind(*handler));
            // A second binding returns true but sends nothing: m_penMode is already set, so
            // Steps::bind skips setPenMode.
            EXPECT_TRUE(h.bind(*handler));
            const std::vector<ControlTransfer> sent = setReports(*controller);
            ASSERT_EQ(sent.size(), before + 1) << "one request per handler, at its first binding";
            const ControlTransfer& t = sent.back();
            EXPECT_EQ(t.setup.wValue, 0x0302);
            EXPECT_EQ(t.setup.wIndex, 0);
            EXPECT_EQ(t.setup.wLength, 2);
            // The pen-mode request goes to interface 0 with data 02 02, whether the controller
            // acknowledges it, replaces the bytes or stalls.
            EXPECT_EQ(t.bytes(), (Bytes{0x02, 0x02}));

            // In pen mode whatever the controller said: the PC's SET_REPORT is answered here.
            tp::sim::usb::SimulatedPcPort pc;
            int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};
            LECB r = tp::testkit::requestBlock(0x21, 0x09, 0x0302, 1, 2);
            // A return of 1 means the handler answered the request. The count after it shows the
            // request never reached the controller, even when the pen-mode request was stalled.
            EXPECT_EQ(handler->passthru_handler(&r, fds, nullptr), 1);
            EXPECT_EQ(setReports(*controller).size(), before + 1);
        }
    }
}

TEST(SmartHid, APcsClassSetReportIsAnsweredByTheHandlerOnlyOncePenModeIsSet)
{
    // Class SET_REPORTs, to the interface or to the endpoint (0x22), are answered by the handler.
    // A class GET_REPORT or SET_IDLE, and a vendor request with the same bRequest 9, go on to the
    // controller. Standard requests are answered by the host, which sends nothing to the
    // controller.
    const struct {
        const char* what;
        uint8_t type, request;
        uint16_t value, length;
        host::usb::Answerer who;
        uint32_t status;
        bool reachesController;
    } cases[] = {
        {"SET_REPORT feature 2", 0x21, 0x09, 0x0302, 2, host::usb::Answerer::Handler, 1, false},
        {"SET_REPORT output 0", 0x21, 0x09, 0x0200, 1, host::usb::Answerer::Handler, 1, false},
        {"SET_REPORT to the endpoint", 0x22, 0x09, 0x0302, 2, host::usb::Answerer::Handler, 1,
         false},
        {"GET_REPORT", 0xA1, 0x01, 0x0302, 2, host::usb::Answerer::Device, 2, true},
        {"SET_IDLE", 0x21, 0x0A, 0x0000, 0, host::usb::Answerer::Device, 1, true},
        {"vendor request 9", 0x41, 0x09, 0x0302, 2, host::usb::Answerer::Device, 2, true},
        {"SET_CONFIGURATION", 0x00, 0x09, 0x0001, 0, host::usb::Answerer::Host, 1, false},
        {"GET_DESCRIPTOR", 0x80, 0x06, 0x0100, 18, host::usb::Answerer::Host, 1, false},
    };
    for (const char* plugin : kPlugins) {
        SCOPED_TRACE(plugin);
        UsbPluginHarness h(plugin);
        SmartUsbController* controller = dynamic_cast<SmartUsbController*>(h.emulator());
        ASSERT_TRUE(controller);
        tp::sim::usb::SimulatedPcPort pc;
        int fds[2] = {pc.hostAnswerFd(), pc.hostDataFd()};

        // Before binding the handler leaves a SET_REPORT to the host, which would send it on.
        {
            // Not yet bound, so m_penMode is clear: passthru_handler returns 0 and the PC gets no
            // answer from the handler.
            host::UsbHandlerPtr owned = h.create();
            ZorlanTouchHandler* handler = UsbPluginHarness::touchHandler(owned);
            ASSERT_TRUE(handler);
            LECB r = tp::testkit::requestBlock(0x21, 0x09, 0x0302, 1, 2);
            EXPECT_EQ(handler->passthru_handler(&r, fds, nullptr), 0);
            LECB answer;
            EXPECT_FALSE(pc.waitAnswer(answer, 50)) << "the handler answered";
        }

        // Bound by the host, on the port the PC talks to.
        host::usb::PassThroughPort port(0, pc.hostAnswerFd(), pc.hostDataFd());
        port.present(h.attached());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const size_t before = controller->transfers().size();
            LECB r = tp::testkit::requestBlock(c.type, c.request, c.value, 1, c.length);
            // Gives every request the same first data byte, the first byte of the pen-mode data.
            r.data[0] = 0x02;
            EXPECT_EQ(port.serve(r), c.who);
            LECB answer;
            ASSERT_TRUE(pc.waitAnswer(answer, 1000));
            EXPECT_EQ(answer.requestStatus, c.status);
            // Each request must get exactly one answer, from whichever of handler, device or host
            // took it.
            EXPECT_FALSE(pc.waitAnswer(answer, 0)) << "answered twice";
            const auto transfers = controller->transfers();
            // Only requests the device answers add a transfer; those answered by the handler or
            // the host leave the count unchanged.
            ASSERT_EQ(transfers.size(), before + (c.reachesController ? 1 : 0));
            if (c.reachesController) {
                EXPECT_EQ(transfers.back().setup.bmRequestType, c.type);
                EXPECT_EQ(transfers.back().setup.bRequest, c.request);
            }
        }
    }
}

}  // namespace
