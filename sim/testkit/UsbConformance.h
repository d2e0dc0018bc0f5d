#pragma once
// The conformance suite every USB plug-in runs: what the host relies on of any USB handler.
//
// One line in the plug-in's test file instantiates it:
//
//   TP_USB_CONFORMANCE(ZorlanIRTouchHandler);
//   TP_USB_CONFORMANCE(NWSMARTProtocol6UsbHandler, tp::testkit::UsbOpt::keepsBookkeeping);
//
// The handlers run on a simulated device described by the plug-in's emulated controller
// (TP_REGISTER_USB_EMULATOR); TP_USB_CONFORMANCE_CASE gives other descriptors. The suite
// checks that the factory gives a handler on the device node and logs one creation line; the
// constructor's defaults; that binding refuses a device without a port record; that a read
// time-out is retried silently and any other read error ends readData once, with one line;
// the report-descriptor watch of local_handler (the requesting port alone, any request type,
// never for other descriptors, nothing written for a port outside 0-3); that every posted
// report is a fresh copy that frees the one before while the events keep their bytes; that
// random reports of any length never crash the handler; and that deleting the handler
// through an InputHandler* runs every destructor and lets go of everything it held.
//
// A threads test (tests/<Class>_threads_test.cpp, run under ThreadSanitizer) runs the reader,
// the pass-through port and the timer service together on the plug-in:
//
//   TP_USB_THREADS(ZorlanIRTouchHandler);

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/usb/DeviceDescriptors.h"

namespace tp::testkit {

// What a plug-in does differently from most, by design.
enum class UsbOpt {
    // The constructor leaves the framework's three bookkeeping flags, two counters and
    // m_readLen as they were.
    keepsBookkeeping,
    // local_handler does not watch for the report descriptor.
    noReportDescriptorWatch,
    // A failed read ends readData without a line.
    silentReadFailure,
    // Reports are posted behind a gate of the handler's own, which the suite cannot open:
    // the posting checks are skipped.
    ownForwardingGate,
    // The handler logs lines of its own beside the factory's creation line and the read
    // failure's line (its constructor's, errno before the failure): the suite looks for its
    // lines among them instead of counting every line.
    moreLogLines,
};

struct UsbConformanceCase {
    std::string plugin;
    std::set<UsbOpt> opts;
    // The device; by default the plug-in's emulated controller.
    std::optional<host::usb::DeviceDescriptors> descriptors;

    bool has(UsbOpt o) const { return opts.count(o) != 0; }
};

inline void PrintTo(const UsbConformanceCase& c, std::ostream* os) { *os << c.plugin; }

class UsbPluginHarness;
// A harness on the case's device (UsbPluginHarness.h).
std::unique_ptr<UsbPluginHarness> harnessFor(const UsbConformanceCase& c, int idleTimeoutMs = 20);

std::string usbConformanceName(const ::testing::TestParamInfo<UsbConformanceCase>& info);

class UsbConformance : public ::testing::TestWithParam<UsbConformanceCase> {};
class UsbThreads : public ::testing::TestWithParam<UsbConformanceCase> {};

}  // namespace tp::testkit

#define TP_USB_CONFORMANCE(Plugin, ...)                                            \
    using ::tp::testkit::UsbConformance;                                           \
    INSTANTIATE_TEST_SUITE_P(                                                      \
        Plugin, UsbConformance,                                                    \
        ::testing::Values(::tp::testkit::UsbConformanceCase{                       \
            #Plugin, std::set<::tp::testkit::UsbOpt>{__VA_ARGS__}, std::nullopt}), \
        ::tp::testkit::usbConformanceName)

// The same with a whole UsbConformanceCase, e.g. a device of the test's own:
//   TP_USB_CONFORMANCE_CASE(MyUsbHandler,
//       (tp::testkit::UsbConformanceCase{"MyUsbHandler", {}, host::usb::hidDevice(...)}));
#define TP_USB_CONFORMANCE_CASE(Name, Case)                                \
    using ::tp::testkit::UsbConformance;                                   \
    INSTANTIATE_TEST_SUITE_P(Name, UsbConformance, ::testing::Values Case, \
                             ::tp::testkit::usbConformanceName)

#define TP_USB_THREADS(Plugin, ...)                                                \
    using ::tp::testkit::UsbThreads;                                               \
    INSTANTIATE_TEST_SUITE_P(                                                      \
        Plugin, UsbThreads,                                                        \
        ::testing::Values(::tp::testkit::UsbConformanceCase{                       \
            #Plugin, std::set<::tp::testkit::UsbOpt>{__VA_ARGS__}, std::nullopt}), \
        ::tp::testkit::usbConformanceName)
