// The two HID report parsers over the report descriptors of real touch screens and pen
// tablets (tests/hid-descriptors, hid-recorder format): every one parses and yields X, Y
// and a touch value; for a few, field positions and values worked out by hand from the
// descriptor bytes; report ids; the Device Configuration walk.

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contract/HidReportParser.h"
#include "contract/ZorlanUSBReportParser.h"
#include "host/hid/HidDescriptor.h"

namespace {

typedef std::vector<unsigned char> Bytes;
typedef boost::shared_ptr<_target_info> Target;

const std::string kDescriptorDir = TP_SOURCE_DIR "/host/tests/hid-descriptors/";

// The bytes of the "R: <count> <hex bytes>" line of a recording.
Bytes loadDescriptor(const std::string& name)
{
    std::ifstream in(kDescriptorDir + name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 2, "R:") != 0)
            continue;
        std::istringstream fields(line.substr(2));
        size_t count = 0;
        fields >> std::dec >> count;
        Bytes bytes;
        unsigned int byte;
        while (fields >> std::hex >> byte)
            bytes.push_back(static_cast<unsigned char>(byte));
        EXPECT_EQ(bytes.size(), count) << name;
        return bytes;
    }
    ADD_FAILURE() << "no descriptor in " << name;
    return Bytes();
}

Target target(uint32_t page, uint32_t usage, int32_t reportId = 0)
{
    Target t(new _target_info());
    t->usagePage = static_cast<int32_t>(page);
    t->usage = static_cast<int32_t>(usage);
    t->reportId = reportId;
    return t;
}

const uint32_t kX = 0x00010030, kY = 0x00010031, kTip = 0x000D0042, kButton1 = 0x00090001;

TEST(HidDescriptorFiles, EveryDeviceParsesWithXYAndTouchInItsReports)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(kDescriptorDir.c_str())) {
        // readdir64: on a 32-bit target plain readdir fails on file systems with 64-bit
        // inodes.
        while (dirent64* e = readdir64(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".rdesc") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    ASSERT_GT(names.size(), 50u) << kDescriptorDir;
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Bytes bytes = loadDescriptor(name);
        ZorlanUSBReportParser parser(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        ASSERT_TRUE(parser.parseReportDescriptor());
        HidReport::ReportParser general;
        ASSERT_TRUE(general.parseReportDescriptor(bytes.data(), bytes.size()));
        EXPECT_EQ(general.numReportIds(), parser.numReportIds());
        hid::Descriptor layout;
        ASSERT_TRUE(layout.parse(bytes.data(), bytes.size()));
        const uint32_t largest = hid::inputReportSize(bytes.data(), bytes.size());
        EXPECT_GT(largest, 0u);

        Target x = target(0x01, 0x30), y = target(0x01, 0x31), touch = target(0x0D, 0x42);
        ASSERT_TRUE(parser.findValue(x));
        ASSERT_TRUE(parser.findValue(y));
        if (!parser.findValue(touch)) {
            touch = target(0x09, 0x01);
            ASSERT_TRUE(parser.findValue(touch)) << "neither tip switch nor button 1";
        }
        // Each value is read out of a report of exactly the size the descriptor gives its
        // report: set all bits, read all ones back.
        for (Target* t : {&x, &y, &touch}) {
            const _target_location& where = (*t)->location;
            const uint32_t bytesOfReport =
                layout.reportBytes(hid::ReportKind::Input, where.reportId);
            ASSERT_GT(bytesOfReport, 0u);
            EXPECT_LE(bytesOfReport, largest);
            Bytes report(bytesOfReport, 0xFF);
            if (parser.numReportIds() > 0)
                report[0] = where.reportId;
            ASSERT_TRUE(parser.getUsageData(*t, report.data()));
            const int32_t ones = where.bitSize == 32 || (where.flags & _target_location::SIGNED)
                                     ? -1
                                     : static_cast<int32_t>((1u << where.bitSize) - 1);
            EXPECT_EQ((*t)->value, ones);
        }
    }
}

// Field positions worked out by hand from each descriptor's items, and a report built for
// them. Offsets count bits after the report-id byte.
struct Expected {
    uint32_t usage;
    uint32_t bitOffset;
    uint32_t bitSize;
    int32_t value;
};
struct DeviceCase {
    const char* file;
    int reportIds;
    uint32_t largestInputReport;  // bytes, id byte included
    Bytes report;                 // id byte first when the device numbers its reports
    std::vector<Expected> fields;
};

const DeviceCase kDevices[] = {
    // Finger report 4: tip, in range, 5-bit contact id, confidence, X, Y. Report 3, 63
    // vendor bytes, is the largest.
    {"egalax-capacitive_0eef_7224.rdesc",
     5,
     64,
     {0x04, 0x8F, 0x34, 0x12, 0xBC, 0x0A},
     {{kTip, 0, 1, 1}, {kX, 8, 16, 0x1234}, {kY, 24, 16, 0x0ABC}}},
    // Its mouse report 1: buttons 1 and 2, six pad bits, X, Y.
    {"egalax-capacitive_0eef_7224.rdesc",
     5,
     64,
     {0x01, 0x01, 0xFF, 0x0F, 0x00, 0x08},
     {{kButton1, 0, 1, 1}, {kX, 8, 16, 0x0FFF}, {kY, 24, 16, 0x0800}}},
    // Two fingers of tip, in range, 6 pad bits, contact id, X, Y; then contact count.
    {"elo-touchsystems_04e7_0022.rdesc",
     5,
     14,
     {0x01, 0x01, 0x05, 0x00, 0x08, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0x01},
     {{kTip, 0, 1, 1}, {kX, 16, 16, 0x0800}, {kY, 32, 16, 0x0400}}},
    // Report 0x10: ten fingers of tip, in range, confidence, 5 pad bits, contact id, X, Y,
    // then contact count. Report 1, the mouse with 57 constant bytes, is the largest.
    {"3m_0596_0500.rdesc",
     11,
     64,
     [] {
         Bytes r(62, 0);
         const unsigned char first[] = {0x10, 0x07, 0x02, 0x00, 0x40, 0x00, 0x20};
         std::copy(first, first + sizeof first, r.begin());
         r[61] = 1;
         return r;
     }(),
     {{kTip, 0, 1, 1}, {kX, 16, 16, 0x4000}, {kY, 32, 16, 0x2000}}},
    // Pen report 0x20: tip, 7 pad bits, X, Y. The two-finger report 0x30 is the largest.
    {"irtouch_6615_0070.rdesc",
     6,
     14,
     {0x20, 0x01, 0xFF, 0x7F, 0x01, 0x00},
     {{kTip, 0, 1, 1}, {kX, 8, 16, 0x7FFF}, {kY, 24, 16, 0x0001}}},
    // Pen report 0x0a: six switch bits, in range, pad, X, Y, pressure, X and Y tilt
    // (-90..90, signed). The two-finger report 4 is the largest.
    {"huion_256c_006b.rdesc",
     4,
     28,
     {0x0A, 0x41, 0x00, 0x40, 0x34, 0x12, 0xFF, 0x3F, 0xA6, 0x5A},
     {{kTip, 0, 1, 1},
      {kX, 8, 16, 0x4000},
      {kY, 24, 16, 0x1234},
      {0x000D0030, 40, 16, 0x3FFF},
      {0x000D003D, 56, 8, -90},
      {0x000D003E, 64, 8, 90}}},
    // No report ids: tip, 3 pad bits, in range, confidence, 10 pad bits, X, Y, contact id.
    {"lumio_202e_0007.rdesc",
     0,
     8,
     {0x01, 0x00, 0xCD, 0x0A, 0x12, 0x05, 0x07, 0x00},
     {{kTip, 0, 1, 1}, {kX, 16, 16, 0x0ACD}, {kY, 32, 16, 0x0512}}},
};

void PrintTo(const DeviceCase& c, std::ostream* os)
{
    *os << c.file << " report " << (c.reportIds ? int(c.report[0]) : 0);
}

class HandChecked : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(HandChecked, BothParsersPlaceAndReadTheFields)
{
    const DeviceCase& c = GetParam();
    Bytes bytes = loadDescriptor(c.file);
    ZorlanUSBReportParser parser(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    ASSERT_TRUE(parser.parseReportDescriptor());
    EXPECT_EQ(parser.numReportIds(), c.reportIds);
    EXPECT_EQ(hid::inputReportSize(bytes.data(), bytes.size()), c.largestInputReport);
    const int32_t id = c.reportIds ? c.report[0] : 0;

    HidReport::ReportParser general;
    ASSERT_TRUE(general.parseReportDescriptor(bytes.data(), bytes.size()));
    const std::vector<HidReport::Field*> listed =
        general.parseInputReport(c.report.data(), c.report.size());

    for (const Expected& e : c.fields) {
        SCOPED_TRACE(testing::Message() << std::hex << "usage " << e.usage);
        Target t = target(e.usage >> 16, e.usage & 0xFFFF, id);
        ASSERT_TRUE(parser.findValue(t));
        EXPECT_EQ(t->location.bitOffset, e.bitOffset);
        EXPECT_EQ(t->location.bitSize, e.bitSize);
        EXPECT_EQ(t->location.reportId, id);
        ASSERT_TRUE(parser.getUsageData(t, c.report.data(), c.report.size()));
        EXPECT_EQ(t->value, e.value);

        auto f = std::find_if(listed.begin(), listed.end(),
                              [&](const HidReport::Field* f) { return f->usage == e.usage; });
        ASSERT_NE(f, listed.end());
        EXPECT_EQ((*f)->reportId, id);
        EXPECT_EQ((*f)->bitOffset, e.bitOffset);
        EXPECT_EQ((*f)->bitSize, e.bitSize);
        EXPECT_EQ((*f)->value, e.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, HandChecked, ::testing::ValuesIn(kDevices));

TEST(HidReportIds, TargetsFollowTheReportTheyAreAimedAt)
{
    Bytes bytes = loadDescriptor("egalax-capacitive_0eef_7224.rdesc");
    ZorlanUSBReportParser parser(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    ASSERT_TRUE(parser.parseReportDescriptor());
    const unsigned char finger[] = {0x04, 0x01, 0x34, 0x12, 0xBC, 0x0A};
    const unsigned char mouse[] = {0x01, 0x00, 0x21, 0x03, 0x00, 0x08};

    // Aimed at no report: the first X in the descriptor, which is the finger's, and the
    // target now names that report.
    Target x = target(0x01, 0x30);
    ASSERT_TRUE(parser.findValue(x));
    EXPECT_EQ(x->reportId, 4);
    EXPECT_FALSE(parser.getUsageData(x, mouse, sizeof mouse)) << "a report of another id";
    ASSERT_TRUE(parser.getUsageData(x, finger, sizeof finger));
    EXPECT_EQ(x->value, 0x1234);

    // Re-aimed at the mouse report.
    x->reportId = 1;
    ASSERT_TRUE(parser.findValue(x));
    EXPECT_EQ(x->location.reportId, 1);
    EXPECT_FALSE(parser.getUsageData(x, finger, sizeof finger));
    ASSERT_TRUE(parser.getUsageData(x, mouse, sizeof mouse));
    EXPECT_EQ(x->value, 0x0321);

    // A report without X (the vendor report 3), and one the descriptor does not declare.
    for (int32_t id : {3, 9}) {
        x->reportId = id;
        EXPECT_FALSE(parser.findValue(x)) << id;
        EXPECT_FALSE(parser.getUsageData(x, finger, sizeof finger)) << "location cleared";
    }
}

TEST(HidReportIds, ShortReportsYieldOnlyWhatTheyHold)
{
    Bytes bytes = loadDescriptor("elo-touchsystems_04e7_0022.rdesc");
    ZorlanUSBReportParser parser(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    ASSERT_TRUE(parser.parseReportDescriptor());
    HidReport::ReportParser general;
    ASSERT_TRUE(general.parseReportDescriptor(bytes.data(), bytes.size()));

    // Report 1 ends after its first finger's X: id, status, contact id, X (Y at bits 32-47
    // is missing). Each buffer is exactly as long as what was received.
    const Bytes shortReport = {0x01, 0x01, 0x05, 0x00, 0x08};
    Target x = target(0x01, 0x30, 1), y = target(0x01, 0x31, 1);
    ASSERT_TRUE(parser.findValue(x));
    ASSERT_TRUE(parser.findValue(y));
    y->value = 77;
    EXPECT_TRUE(parser.getUsageData(x, shortReport.data(), shortReport.size()));
    EXPECT_EQ(x->value, 0x0800);
    EXPECT_FALSE(parser.getUsageData(y, shortReport.data(), shortReport.size()));
    EXPECT_EQ(y->value, 77);

    std::vector<HidReport::Field*> listed =
        general.parseInputReport(shortReport.data(), shortReport.size());
    std::vector<uint32_t> usages;
    for (const HidReport::Field* f : listed)
        usages.push_back(f->usage);
    EXPECT_EQ(usages, (std::vector<uint32_t>{kTip, 0x000D0032, 0x000D0051, kX}));

    // The refreshing form updates what the report holds and leaves the rest alone.
    const Bytes full = {0x01, 0x00, 0x05, 0x11, 0x01, 0x22, 0x02, 0, 0, 0, 0, 0, 0, 0x01};
    std::vector<HidReport::Field*> all = general.parseInputReport(full.data(), full.size());
    ASSERT_GE(all.size(), 5u);
    std::vector<HidReport::Field*> watched = {all[0], all[3], all[4], nullptr};
    const Bytes touchOnly = {0x01, 0x01, 0x05, 0x33};
    EXPECT_EQ(general.parseInputReport(touchOnly.data(), touchOnly.size(), watched), 1u);
    EXPECT_EQ(all[0]->value, 1);       // tip
    EXPECT_EQ(all[3]->value, 0x0111);  // X: beyond the short report, as before
    EXPECT_EQ(all[4]->value, 0x0222);  // Y
    const Bytes otherReport = {0x54, 0x01, 0x99, 0x09, 0x88, 0x08, 0, 0};
    EXPECT_EQ(general.parseInputReport(otherReport.data(), otherReport.size(), watched), 0u);
    EXPECT_TRUE(general.parseInputReport(otherReport.data(), 0).empty());
    const unsigned char unknownId[] = {0x42, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(general.parseInputReport(unknownId, sizeof unknownId).empty());
}

TEST(HidReportFields, AUsageListShorterThanTheCountRepeatsItsLastUsage)
{
    // The pen's six switch bits carry five usages; the sixth bit is a second Secondary Tip.
    Bytes bytes = loadDescriptor("huion_256c_006b.rdesc");
    HidReport::ReportParser general;
    ASSERT_TRUE(general.parseReportDescriptor(bytes.data(), bytes.size()));
    std::vector<std::pair<uint32_t, uint32_t>> switches;  // usage, bit
    for (const HidReport::Field& f : general.fields())
        if (f.reportId == 0x0A && f.bitSize == 1 && f.bitOffset < 6)
            switches.push_back(std::make_pair(f.usage, f.bitOffset));
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0x000D0042, 0}, {0x000D0044, 1},
                                                                 {0x000D0043, 2}, {0x000D003C, 3},
                                                                 {0x000D0045, 4}, {0x000D0045, 5}};
    EXPECT_EQ(switches, expected);
}

// The walk that switches digitizers to single-input mode: the first Device Settings entry
// (0x000D0023) of a Device Configuration collection (0x000D000E), and its report id.
struct ConfigurationCase {
    const char* name;
    Bytes descriptor;  // empty: the file `name`
    int32_t reportId;  // 0: no Device Settings entry
};

int32_t deviceSettingsReport(const HidReport::ReportParser& parser)
{
    for (const HidReport::Collection& c : parser.collections()) {
        if (c.usage != 0x000D000E)
            continue;
        for (const HidReport::CollectionEntry& e : c.entries)
            if (e.usage == 0x000D0023)
                return e.reportId;
    }
    return 0;
}

TEST(HidCollections, DeviceSettingsEntryCarriesItsFeatureReportId)
{
    const ConfigurationCase cases[] = {
        {"3m_0596_0500.rdesc", {}, 0x11},
        {"flatfrog_25b5_0002.rdesc", {}, 0x03},
        {"lg_1fd2_0064.rdesc", {}, 0x07},
        // Device Configuration whose nested collection is a Finger, and one with the mode
        // features directly inside it.
        {"elo-touchsystems_04e7_0022.rdesc", {}, 0},
        {"irtouch_6615_0070.rdesc", {}, 0},
        {"lumio_202e_0007.rdesc", {}, 0},
        // The report id is declared inside the settings collection, not before it.
        {"id inside settings",
         {0x05, 0x0D, 0x09, 0x0E, 0xA1, 0x01, 0x09, 0x23, 0xA1, 0x02, 0x85,
          0x09, 0x09, 0x52, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x02, 0xC0, 0xC0},
         0x09},
    };
    for (const ConfigurationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.descriptor.empty() ? loadDescriptor(c.name) : c.descriptor;
        HidReport::ReportParser parser;
        ASSERT_TRUE(parser.parseReportDescriptor(bytes.data(), bytes.size()));
        EXPECT_EQ(deviceSettingsReport(parser), c.reportId);
    }
}

TEST(HidCollections, EntriesListFieldsAndNestedCollectionsInDescriptorOrder)
{
    Bytes bytes = loadDescriptor("3m_0596_0500.rdesc");
    HidReport::ReportParser parser;
    ASSERT_TRUE(parser.parseReportDescriptor(bytes.data(), bytes.size()));
    const std::vector<HidReport::Collection>& all = parser.collections();
    auto touch = std::find_if(all.begin(), all.end(), [](const HidReport::Collection& c) {
        return c.usage == 0x000D0004 && c.parent == -1;
    });
    ASSERT_NE(touch, all.end());
    const std::vector<HidReport::CollectionEntry>& entries = touch->entries;
    // Ten finger collections (only the first names its usage), contact count, contact count
    // maximum (feature report 0x12), then 7 + 23 + 71 + 7 + 7 + 7 + 63 vendor feature bytes.
    ASSERT_EQ(entries.size(), 12u + 185u);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(entries[i].collection, 0);
        EXPECT_EQ(entries[i].field, -1);
        EXPECT_EQ(entries[i].usage, i == 0 ? 0x000D0022u : 0u);
        EXPECT_EQ(entries[i].reportId, 0x10);
        EXPECT_EQ(all[entries[i].collection].parent, touch - all.begin());
    }
    EXPECT_EQ(entries[10].usage, 0x000D0054u);
    EXPECT_EQ(entries[10].reportId, 0x10);
    EXPECT_EQ(entries[11].usage, 0x000D0055u);
    EXPECT_EQ(entries[11].reportId, 0x12);
    ASSERT_GE(entries[11].field, 0);
    const HidReport::Field& maximum = parser.fields()[entries[11].field];
    EXPECT_EQ(maximum.type, HidReport::FEATURE_REPORT);
    EXPECT_EQ(maximum.logicalMaximum, 10);
    EXPECT_EQ(entries[12].usage, 0xFF000001u);
    EXPECT_EQ(entries[12].reportId, 0x03);
    EXPECT_EQ(entries.back().reportId, 0x09);
}

}  // namespace
