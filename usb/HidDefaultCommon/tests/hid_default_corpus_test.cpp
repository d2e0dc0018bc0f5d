// The table's default handler, ZorlanDefaultUsbHandler, on the report descriptors of real
// touch screens and pen tablets (host/tests/hid-descriptors): for each, a finger placed at a
// known X and Y in the first contact of its touch report is reported there, moves, and lifts;
// and a digitizer with Device Settings gets the one SET_REPORT to single-input mode, the
// others none.

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "contract/HidReportParser.h"
#include "contract/ZorlanRawUSBDevice.h"
#include "host/hid/HidDescriptor.h"
#include "usb/HidDefaultCommon/testing/HidDefaultTesting.h"

namespace {

using hid_default::testing::Bits;
using hid_default::testing::Bytes;
using hid_default::testing::Session;

const std::string kDescriptorDir = TP_SOURCE_DIR "/host/tests/hid-descriptors/";

struct Recorded {
    uint16_t vendor = 0, product = 0;
    Bytes descriptor;
};

// The "I:" and "R:" lines of a recording.
Recorded load(const std::string& name)
{
    Recorded r;
    std::ifstream in(kDescriptorDir + name);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line.substr(line.size() > 2 ? 2 : 0));
        if (line.compare(0, 2, "I:") == 0) {
            unsigned bus = 0, vendor = 0, product = 0;
            fields >> std::hex >> bus >> vendor >> product;
            r.vendor = static_cast<uint16_t>(vendor);
            r.product = static_cast<uint16_t>(product);
        } else if (line.compare(0, 2, "R:") == 0) {
            size_t count = 0;
            fields >> std::dec >> count;
            for (unsigned byte; fields >> std::hex >> byte;)
                r.descriptor.push_back(static_cast<uint8_t>(byte));
        }
    }
    return r;
}

std::vector<std::string> descriptorFiles()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(kDescriptorDir.c_str())) {
        while (dirent64* e = readdir64(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".rdesc") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

const uint32_t kX = 0x00010030, kY = 0x00010031, kTip = 0x000D0042, kButton1 = 0x00090001;

// Where a single finger lands: the report of the descriptor's first tip switch (else its
// first button 1), and there the first X, Y and touch field, in descriptor order.
struct Finger {
    int reportId = -1;
    uint32_t reportBytes = 0;
    const HidReport::Field* x = nullptr;
    const HidReport::Field* y = nullptr;
    const HidReport::Field* touch = nullptr;
};

Finger fingerOf(const HidReport::ReportParser& parser, const Bytes& descriptor)
{
    Finger f;
    const auto& fields = parser.fields();
    for (uint32_t usage : {kTip, kButton1}) {
        auto it = std::find_if(fields.begin(), fields.end(), [&](const HidReport::Field& field) {
            return field.type == HidReport::INPUT_REPORT && field.usage == usage;
        });
        if (it != fields.end()) {
            f.reportId = it->reportId;
            break;
        }
    }
    for (const HidReport::Field& field : fields) {
        if (field.type != HidReport::INPUT_REPORT || field.reportId != f.reportId)
            continue;
        if (field.usage == kX && !f.x)
            f.x = &field;
        else if (field.usage == kY && !f.y)
            f.y = &field;
        else if ((field.usage == kTip || field.usage == kButton1) && !f.touch)
            f.touch = &field;
    }
    hid::Descriptor layout;
    if (layout.parse(descriptor.data(), descriptor.size()))
        f.reportBytes = layout.reportBytes(hid::ReportKind::Input, uint8_t(f.reportId));
    return f;
}

// A value the field holds: `share` of its positive range.
int32_t valueFor(const HidReport::Field& field, int share)
{
    int64_t most = field.bitSize >= 32 ? INT32_MAX : (int64_t(1) << field.bitSize) - 1;
    if (field.isSigned)
        most /= 2;
    if (field.logicalMaximum > 0 && field.logicalMaximum < most)
        most = field.logicalMaximum;
    return static_cast<int32_t>(most * share / 8);
}

Bytes fingerReport(const Finger& f, bool numbered, int32_t x, int32_t y, bool touching)
{
    const uint32_t skip = numbered ? 8 : 0;  // the id byte
    Bytes r = hid_default::testing::reportWith(
        f.reportBytes, {{f.x->bitOffset + skip, f.x->bitSize, uint32_t(x)},
                        {f.y->bitOffset + skip, f.y->bitSize, uint32_t(y)},
                        {f.touch->bitOffset + skip, f.touch->bitSize, touching ? 1u : 0u}});
    if (numbered)
        r[0] = static_cast<uint8_t>(f.reportId);
    return r;
}

// The report of the first Device Settings entry of a Device Configuration collection; -1
// when there is none.
int settingsReport(const HidReport::ReportParser& parser)
{
    for (const HidReport::Collection& c : parser.collections())
        if (c.usage == 0x000D000E)
            for (const HidReport::CollectionEntry& e : c.entries)
                if (e.usage == 0x000D0023)
                    return e.reportId;
    return -1;
}

TEST(HidDefaultCorpus, AFingerOnEveryRealDescriptorIsReportedWhereItWas)
{
    const std::vector<std::string> names = descriptorFiles();
    ASSERT_GT(names.size(), 50u) << kDescriptorDir;
    size_t digitizers = 0, quirkClaimed = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Recorded rec = load(name);
        HidReport::ReportParser parser;
        ASSERT_TRUE(parser.parseReportDescriptor(rec.descriptor.data(), rec.descriptor.size()));
        const Finger f = fingerOf(parser, rec.descriptor);
        ASSERT_TRUE(f.x && f.y && f.touch) << "no finger report";
        ASSERT_GT(f.reportBytes, 0u);
        const bool numbered = parser.numReportIds() != 0;

        // Some vendors' devices are claimed by a quirk of the driver table that marks no touch
        // interface unless the product is one the table knows; the port then gets the report
        // size an ordinary HID touch interface has, its endpoint's packet size.
        bool claimed = false;
        Session s("ZorlanDefaultUsbHandler",
                  host::usb::hidDevice(rec.vendor, rec.product, rec.descriptor),
                  [&](tp::testkit::UsbPluginHarness& h) {
                      PHUB_DEVICEPORT& port = *h.raw()->getDevicePort();
                      if (port.touch_size == 0) {
                          claimed = true;
                          port.touch_size = port.endpointPacketSize(1);
                      }
                  });
        ASSERT_TRUE(s.bound);
        quirkClaimed += claimed;
        ASSERT_GE(s.handler->reportSize(), f.reportBytes) << "reads would cut the report";
        const int32_t x1 = valueFor(*f.x, 5), y1 = valueFor(*f.y, 3);
        const int32_t x2 = valueFor(*f.x, 2), y2 = valueFor(*f.y, 6);
        ASSERT_TRUE(x1 > 0 && y1 > 0 && x1 != x2 && y1 != y2);

        const host::TouchReport down = s.decode(fingerReport(f, numbered, x1, y1, true));
        const host::TouchReport moved = s.decode(fingerReport(f, numbered, x2, y2, true));
        const host::TouchReport lifted = s.decode(fingerReport(f, numbered, x2, y2, false));
        EXPECT_TRUE(down.down);
        EXPECT_EQ(down.raw, GfPoint(x1, y1));
        EXPECT_TRUE(moved.down);
        EXPECT_EQ(moved.raw, GfPoint(x2, y2));
        EXPECT_FALSE(lifted.down);
        EXPECT_EQ(lifted.raw, GfPoint(x2, y2));

        // The host's binding and the session's: one SET_REPORT each, or none at all.
        const int settings = settingsReport(parser);
        std::vector<tp::sim::usb::Setup> setReports;
        for (const tp::sim::usb::Setup& c : s.h.device().controlRecord())
            setReports.push_back(c);
        if (settings < 0) {
            EXPECT_TRUE(setReports.empty());
            continue;
        }
        ++digitizers;
        ASSERT_EQ(setReports.size(), 2u);
        for (const tp::sim::usb::Setup& c : setReports) {
            EXPECT_EQ(c.bmRequestType, 0x21);
            EXPECT_EQ(c.bRequest, 0x09);
            EXPECT_EQ(c.wValue, 0x0300 + settings);
            EXPECT_EQ(c.wIndex, 1);
            EXPECT_EQ(c.wLength, 3);
        }
    }
    EXPECT_GE(digitizers, 3u) << "3M, FlatFrog and LG declare Device Settings";
    EXPECT_LT(quirkClaimed, names.size() / 2);
}

}  // namespace
