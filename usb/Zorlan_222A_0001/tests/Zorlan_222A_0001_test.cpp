// The Ilitek handler: eight failed reads in a row are read again at once, the ninth ends the
// reader; a report in between starts the count again. Its touches come from the finger
// report, whose tip switch decides when the report holds no button.

#include "usb/Zorlan_222A_0001/Zorlan_222A_0001.h"

#include "sim/testkit/HandlerTable.h"
#include "sim/testkit/LogCapture.h"
#include "sim/testkit/UsbConformance.h"
#include "usb/HidDefaultCommon/testing/HidDefaultEmulator.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

TP_USB_CONFORMANCE(Zorlan_222A_0001);
TP_HANDLER_TABLE_TEST(Zorlan_222A_0001);

namespace {

using hid_default::testing::Bytes;
using hid_default::testing::Session;
using tp::testkit::LogCapture;

const char kName[] = "Zorlan_222A_0001";

// The emulated controller's finger report 4: tip switch and in range, X, Y.
Bytes finger(bool touching, int x)
{
    return hid_default::emulation::pointReport(0x04, touching ? 3 : 0, x, 0x0180);
}

// An empty report: the read returns 0, a failed read that is not a time-out.
const Bytes kFailedRead;

TEST(Zorlan_222A_0001, EightFailedReadsAreRetriedTheNinthEndsTheReader)
{
    Session s(kName);
    ASSERT_TRUE(s.bound);
    LogCapture log;
    const auto fail = [&](int times) {
        for (int i = 0; i < times; ++i)
            s.send(kFailedRead);
    };
    fail(8);
    s.send(finger(true, 0x100));  // read after eight failures; starts the count again
    fail(8);
    s.send(finger(true, 0x200));
    fail(9);                       // the ninth in a row ends readData
    s.send(finger(false, 0x300));  // read by the next readData the host starts
    s.finish();                    // the unplug: nine more failures end it again

    const auto touches = s.touches();
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].raw, GfPoint(0x100, 0x180));
    EXPECT_TRUE(touches[1].down);
    EXPECT_FALSE(touches[2].down);
    EXPECT_EQ(s.results(), (std::vector<int>{0, 0}));
    EXPECT_EQ(log.count("[Zorlan_222A_0001_HID] Read data  exitted w/ error"), 2u);
}

TEST(Zorlan_222A_0001, ANewHandlerStartsCountingFromNothing)
{
    Session s(kName);
    ASSERT_TRUE(s.bound);
    for (int i = 0; i < 8; ++i)
        s.send(kFailedRead);
    s.h.device().waitDrained(5000);
    s.next();  // the count the first handler left is cleared
    for (int i = 0; i < 8; ++i)
        s.send(kFailedRead);
    EXPECT_TRUE(s.decode(finger(true, 0x100)).down);
    EXPECT_EQ(s.results(), std::vector<int>{});
}

}  // namespace
