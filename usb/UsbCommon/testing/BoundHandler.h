#pragma once
// A bound handler of a USB plug-in on its emulated controller, for the plug-ins' tests:
//
//   usb_testing::BoundHandler c("ZorlanIRTouchHandler");
//   c.play({report1, report2});          // read by the handler on a reader thread, to the end
//   c.h.touches().reports();             // what it decoded

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/testkit/UsbPluginHarness.h"

namespace usb_testing {

struct BoundHandler {
    explicit BoundHandler(const std::string& plugin) : h(plugin)
    {
        EXPECT_TRUE(handler && h.bind(*handler));
    }

    // Sends `reports` and lets the handler read them until the device ends.
    void play(const std::vector<tp::sim::usb::Bytes>& reports)
    {
        tp::testkit::UsbReader reader(*handler, h.device());
        for (const tp::sim::usb::Bytes& r : reports)
            h.device().sendReport(r);
        reader.finish();
    }

    tp::testkit::UsbPluginHarness h;
    host::UsbHandlerPtr owned = h.create();
    ZorlanTouchHandler* handler = tp::testkit::UsbPluginHarness::touchHandler(owned);
};

}  // namespace usb_testing
