// The Sharp 702B handler: the first report after a quiet spell is decided on its second byte
// and opens a 30 ms window, in which reports are decided on their button; the window's flags
// are shared by every handler of the plug-in.

#include "usb/ZorlanDefaultUsbHandler3/ZorlanDefaultUsbHandler3.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/HidDefaultEmulator.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

// The constructor writes a line of its own after the factory's;
// FactoryLogsItsLineAndTheConstructorsLine below checks both.
TP_USB_CONFORMANCE(ZorlanDefaultUsbHandler3, tp::testkit::UsbOpt::moreLogLines);
TP_HANDLER_TABLE_TEST(ZorlanDefaultUsbHandler3);

namespace {

using hid_default::testing::Bytes;
using hid_default::testing::ManualTime;
using hid_default::testing::Session;
using tp::testkit::LogCapture;

const char kName[] = "ZorlanDefaultUsbHandler3";
const int kTouchTimer = 686;

// The emulated Sharp's report 1: buttons (the second byte), X, Y, two pad bytes.
Bytes report(uint8_t buttons, int x = 0x1234, int y = 0x0567)
{
    return hid_default::emulation::pointReport(0x01, buttons, x, y, 8);
}

TEST(ZorlanDefaultUsbHandler3, FactoryLogsItsLineAndTheConstructorsLine)
{
    tp::testkit::UsbPluginHarness h(kName);
    LogCapture log;
    host::UsbHandlerPtr owned = h.create();
    ASSERT_TRUE(owned);
    const std::vector<std::string> messages = log.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("[ZorlanDefaultUsbHandler3_HID] Creating default USB/HID touch "
                               "handler"),
              std::string::npos);
    EXPECT_EQ(log.levelOf("Creating default USB/HID touch handler"), "Diag");
    EXPECT_NE(messages[1].find("constructor called, debounceTouch = false "), std::string::npos);
    EXPECT_EQ(log.levelOf("constructor called"), "Diag");
    EXPECT_TRUE(dynamic_cast<ZorlanUSBTouchHandler*>(owned.get()));
    ZorlanTouchHandler* handler = h.touchHandler(owned);
    EXPECT_STREQ(handler->deviceName(), h.device().node().c_str());
    EXPECT_GE(handler->descriptor(), 0) << "the device node is not open";
    EXPECT_GE(handler->packetCapacity(), static_cast<int>(ZorlanTouchHandler::USB_PACKET_SIZE));
}

TEST(ZorlanDefaultUsbHandler3, TheWindowsFirstReportIsDecidedOnItsSecondByteTheRestOnTheButton)
{
    ManualTime time;
    Session s(kName);
    ASSERT_TRUE(s.bound);
    s.handler->timerDone(kTouchTimer);  // whatever an earlier handler left: the window is closed
    const struct {
        long advance;     // ms before the report
        uint8_t buttons;  // second byte; button 1 is its bit 0
        bool down;
    } steps[] = {
        {0, 0x03, false},  // opens the window: 3 is not exactly 1, whatever button 1 says
        {10, 0x03, true},  // in the window: button 1
        {10, 0x02, false}, {10, 0x01, true},  // 30 ms: the window closed; 1 is touching
        {29, 0x00, false},                    // still open: button 1
        {0, 0x03, true},   {1, 0x03, false},  // closed again at 30 ms: the second byte
        {0, 0x02, false},                     // in the new window: button 1
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        time.advance(steps[i].advance);
        const host::TouchReport t = s.decode(report(steps[i].buttons));
        EXPECT_EQ(t.down, steps[i].down);
        EXPECT_EQ(t.raw, GfPoint(0x1234, 0x0567));
    }
}

TEST(ZorlanDefaultUsbHandler3, TimerLogsAndClearsTheWindowOnlyForItsOwnId)
{
    ManualTime time;
    Session s(kName);
    ASSERT_TRUE(s.bound);
    s.handler->timerDone(kTouchTimer);
    EXPECT_FALSE(s.decode(report(0x03)).down);  // opens the window
    LogCapture log;
    s.handler->timerDone(kTouchTimer + 1);
    EXPECT_EQ(log.count("timerDone ZorlanDefaultHandler3"), 1u);
    EXPECT_EQ(log.count("touchTimer expired"), 0u);
    EXPECT_TRUE(s.decode(report(0x03)).down) << "another id left the window open";
    log.clear();
    time.advance(30);
    EXPECT_EQ(log.count("timerDone ZorlanDefaultHandler3"), 1u);
    EXPECT_EQ(log.count("------ touchTimer expired --- 0"), 1u);
    EXPECT_FALSE(s.decode(report(0x03)).down);
    EXPECT_TRUE(s.handler->isTimerRunning(kTouchTimer));
    s.handler->timerDone(kTouchTimer);  // a late call stops the timer it finds running
    EXPECT_FALSE(s.handler->isTimerRunning(kTouchTimer));
}

TEST(ZorlanDefaultUsbHandler3, EveryHandlerSharesTheWindowAndTheConstructorClearsOnlyDebounceTouch)
{
    ManualTime time;
    Session s(kName);
    ASSERT_TRUE(s.bound);
    s.handler->timerDone(kTouchTimer);
    EXPECT_FALSE(s.decode(report(0x03)).down);  // opens the window for the plug-in
    LogCapture log;
    s.next();
    ASSERT_TRUE(s.bound);
    EXPECT_EQ(log.count("constructor called, debounceTouch = false 1"), 1u);
    // The window's second flag is still set: the second handler decides on the button.
    EXPECT_TRUE(s.decode(report(0x03)).down);
    log.clear();
    s.next();
    EXPECT_EQ(log.count("constructor called, debounceTouch = false 0"), 1u);
    time.advance(30);  // the first handler's timer closes the window for all
    EXPECT_FALSE(s.decode(report(0x03)).down);
}

}  // namespace
