// A SmartBoard (0B8C:0160) as its table row describes it, which the Podium handler serves:
// 64-byte reports of id 1, byte 1 7 while touched, 16-bit coordinates in bytes 3-6. It
// reports only while touched: a short drag, with a report of another id in it (forwarded to
// the PC, not decoded), then silence, which the handler's touch timer turns into a release
// 800 ms later. The PC's driver, once attached, tries to set the controller's mode back.
#include "usb/SmartHidCommon/testing/SmartUsbController.h"

namespace {

using smart::testing::Bytes;
using smart::testing::vendorReport;

struct ZorlanSmartPodiumHandlerEmulator : smart::testing::SmartUsbController {
    static Bytes report(int x, int y) { return smart::testing::podiumReport(0x01, 0x07, x, y, 64); }

    host::usb::DeviceDescriptors descriptors() const override
    {
        return smartDevice({0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x8C, 0x0B, 0x60, 0x01,
                            0x41, 0x01, 0x01, 0x02, 0x03, 0x01},
                           vendorReport(1, 63), "SmartBoard");
    }
    std::vector<tp::sim::TimedReport> stroke() const override
    {
        return {{20, report(0x0400, 0x0300)},
                {20, smart::testing::podiumReport(0x02, 0x07, 0x1000, 0x1000, 64)},
                {20, report(0x0480, 0x0340)},
                {20, report(0x0500, 0x0380)}};
    }
    // The release comes from the handler's 800 ms timer.
    int settleMs() const override { return 1000; }
    std::vector<tp::sim::usb::PcRequest> pcProtocol() const override { return {pcModeRequest()}; }
};

}  // namespace

TP_REGISTER_USB_EMULATOR(ZorlanSmartPodiumHandler, ZorlanSmartPodiumHandlerEmulator);
