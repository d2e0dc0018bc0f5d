// The report-descriptor engine item by item: what usages, globals and reports mean, how a
// value is read out of a report, and malformed descriptors, which must give a clear false
// and nothing found, never a read outside the bytes given (the sanitizer build proves it:
// every descriptor and report lives in a buffer of exactly its size).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "contract/HidReportParser.h"
#include "contract/ZorlanUSBReportParser.h"
#include "host/hid/HidDescriptor.h"

namespace {

typedef std::vector<unsigned char> Bytes;
// Shared handle that findValue fills in: on success it records the value's report id, bit offset,
// bit size and sign flag in its location.
typedef boost::shared_ptr<_target_info> Target;

// Joins the parts in the given order. The cases use it to put items before or after kTouch, so a
// fault sits at a known place in an otherwise valid descriptor.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Concatenates `times` copies of `part`; a count of 0 gives an empty vector. It builds deep
// nestings and long runs of one item.
Bytes repeat(const Bytes& part, size_t times)
{
    Bytes all;
    for (size_t i = 0; i < times; ++i)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A touch screen without report ids: tip switch, 7 pad bits, X and Y of 16 bits.
const Bytes kTouch = {
    0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01,                                      // application
    0x09, 0x42, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02,  // tip switch
    0x95, 0x07, 0x81, 0x03,                                                  // padding
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x26, 0xFF, 0x0F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, 0xC0,
};
// One 8-bit X input.
const Bytes kX8 = {0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02};

// Splits a 32-bit usage into its page (high half) and its usage (low half). For example, kTip
// 0x000D0042 becomes page 0x0D, usage 0x42. A reportId of 0 leaves the target aimed at no
// particular report.
Target target(uint32_t usage, int32_t reportId = 0)
{
    Target t(new _target_info());
    t->usagePage = static_cast<int32_t>(usage >> 16);
    t->usage = static_cast<int32_t>(usage & 0xFFFF);
    t->reportId = reportId;
    return t;
}

const uint32_t kX = 0x00010030, kY = 0x00010031, kZ = 0x00010032, kTip = 0x000D0042;
// Button n sits on page 9, so button(3) is 0x00090003.
uint32_t button(uint32_t n) { return 0x00090000 | n; }

// One descriptor and the place one usage must land. bitOffset is 64-bit so that the -1 sentinel
// can sit beside offsets as large as 4094 * 8.
struct ItemCase {
    const char* name;
    Bytes descriptor;
    uint32_t usage;
    int32_t reportId;
    int64_t bitOffset;  // -1: no input value with this usage
    uint32_t bitSize;
    bool isSigned;
};

TEST(HidItems, UsagesGlobalsAndReportsPlaceEachValue)
{
    // Offsets count bits after any report-id byte. In kTouch, tip is bit 0, seven padding bits
    // follow, X is bits 8-23 and Y is bits 24-39. The page-wide range starts at usage 0 of page 9
    // over 2048 one-bit values, so button 1023 lands at bit 1023. The 4096-byte report is 1 id
    // byte, 4094 padding bytes and X, so X starts at bit 4094 * 8.
    const ItemCase cases[] = {
        {"short usages take the page in force", kTouch, kTip, 0, 0, 1, false},
        {"values of one item follow each other", kTouch, kY, 0, 24, 16, false},
        {"a page declared after the usages applies to them",
         {0x09, 0x30, 0x09, 0x31, 0x05, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02},
         kY,
         0,
         8,
         8,
         false},
        {"... but not to usages before one already on that page",
         {0x05, 0x0D, 0x09, 0x42, 0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02},
         kTip,
         0,
         0,
         8,
         false},
        {"a four-byte usage names its page",
         {0x05, 0x0D, 0x0B, 0x31, 0x00, 0x01, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
         kY,
         0,
         0,
         8,
         false},
        {"usage range",
         {0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02},
         button(3),
         0,
         2,
         1,
         false},
        {"a range keeps the page its minimum names",
         {0x05, 0x01, 0x1B, 0x01, 0x00, 0x09, 0x00, 0x29, 0x03, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02},
         button(3),
         0,
         2,
         1,
         false},
        {"a range with its minimum above its maximum declares nothing",
         {0x05, 0x09, 0x19, 0x05, 0x29, 0x01, 0x75, 0x01, 0x95, 0x05, 0x81, 0x02},
         button(1),
         0,
         -1,
         0,
         false},
        {"a range across pages declares nothing",
         {0x1B, 0x00, 0x00, 0x01, 0x00, 0x2B, 0xFF, 0xFF, 0x02, 0x00, 0x75, 0x01, 0x95, 0x04, 0x81,
          0x02},
         0x00010001,
         0,
         -1,
         0,
         false},
        {"a page-wide range is cut at 1024 usages",
         {0x1B, 0x00, 0x00, 0x09, 0x00, 0x2B, 0xFF, 0xFF, 0x09, 0x00, 0x75, 0x01, 0x96, 0x00, 0x08,
          0x81, 0x02},
         button(1023),
         0,
         1023,
         1,
         false},
        {"... and declares no usage beyond",
         {0x1B, 0x00, 0x00, 0x09, 0x00, 0x2B, 0xFF, 0xFF, 0x09, 0x00, 0x75, 0x01, 0x96, 0x00, 0x08,
          0x81, 0x02},
         button(1024),
         0,
         -1,
         0,
         false},
        {"only the first delimited alternative counts",
         {0x05, 0x01, 0xA9, 0x01, 0x09, 0x30, 0xA9, 0x00, 0xA9, 0x01,
          0x09, 0x31, 0xA9, 0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02},
         kY,
         0,
         -1,
         0,
         false},
        {"pop brings the pushed report size back",
         {0x75, 0x08, 0xA4, 0x75, 0x10, 0xB4, 0x05, 0x01, 0x09, 0x30, 0x95, 0x01, 0x81, 0x02},
         kX,
         0,
         0,
         8,
         false},
        {"pop brings the pushed usage page back",
         {0x05, 0x01, 0xA4, 0x05, 0x09, 0xB4, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
         kX,
         0,
         0,
         8,
         false},
        {"a negative logical minimum makes values signed",
         {0x05, 0x01, 0x09, 0x30, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
         kX,
         0,
         0,
         8,
         true},
        {"padding takes bits and declares nothing",
         {0x75, 0x03, 0x95, 0x01, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x75, 0x05, 0x81, 0x02},
         kX,
         0,
         3,
         5,
         false},
        {"each report id has its own layout",
         {0x85, 0x01, 0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02,
          0x85, 0x02, 0x09, 0x31, 0x81, 0x02, 0x85, 0x01, 0x09, 0x31, 0x81, 0x02},
         kY,
         1,
         8,
         8,
         false},
        {"... report 2",
         {0x85, 0x01, 0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02,
          0x85, 0x02, 0x09, 0x31, 0x81, 0x02, 0x85, 0x01, 0x09, 0x31, 0x81, 0x02},
         kY,
         2,
         0,
         8,
         false},
        {"features do not take input bits",
         {0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x02, 0x09, 0x31, 0x81, 0x02, 0x09,
          0x32, 0x81, 0x02},
         kZ,
         0,
         8,
         8,
         false},
        {"... and are no input values",
         {0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x02, 0x09, 0x31, 0x81, 0x02},
         kX,
         0,
         -1,
         0,
         false},
        {"long items are skipped", cat({{0xFE, 0x02, 0x10, 0xAA, 0xBB}, kTouch}), kX, 0, 8, 16,
         false},
        {"reserved item types are skipped", cat({{0x0C, 0x0D, 0x01}, kTouch}), kX, 0, 8, 16, false},
        {"32 nested collections", cat({repeat({0xA1, 0x00}, 32), kX8, repeat({0xC0}, 32)}), kX, 0,
         0, 8, false},
        {"eight pushes left open", cat({repeat({0xA4}, 8), kTouch}), kX, 0, 8, 16, false},
        {"a report of 4096 bytes, id byte included",
         cat({{0x85, 0x01, 0x75, 0x08, 0x96, 0xFE, 0x0F, 0x81, 0x03}, kX8}), kX, 1, 4094 * 8, 8,
         false},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor takes a non-const pointer, so the const descriptor of the case is cast
        // to fit.
        ZorlanUSBReportParser parser(const_cast<unsigned char*>(c.descriptor.data()),
                                     static_cast<unsigned>(c.descriptor.size()), false);
        ASSERT_TRUE(parser.parseReportDescriptor());
        Target t = target(c.usage, c.reportId);
        // Lookup must succeed exactly when the case expects an input value. The -1 cases stop
        // here, since a failed lookup has no location to check.
        ASSERT_EQ(parser.findValue(t), c.bitOffset >= 0);
        if (c.bitOffset < 0)
            continue;
        EXPECT_EQ(t->location.bitOffset, c.bitOffset);
        EXPECT_EQ(t->location.bitSize, c.bitSize);
        EXPECT_EQ((t->location.flags & _target_location::SIGNED) != 0, c.isSigned);

        // The general parser must agree. The same descriptor has to list a field with the same
        // usage, report id, offset and size; other fields with that usage do not matter, since
        // `listed` ORs over all of them.
        HidReport::ReportParser general;
        ASSERT_TRUE(general.parseReportDescriptor(c.descriptor.data(), c.descriptor.size()));
        bool listed = false;
        for (const HidReport::Field& f : general.fields())
            listed |= f.usage == c.usage && f.reportId == c.reportId &&
                      f.bitOffset == c.bitOffset && f.bitSize == c.bitSize;
        EXPECT_TRUE(listed);
    }
}

TEST(HidItems, ValuesAreReadLsbFirstWithinTheReport)
{
    // Bits are taken LSB first across bytes. {F0 FF 0F} read from bit 4 for 16 bits is 0x0FFFF0 >>
    // 4 = 0xFFFF, or -1 when signed. 0x5A >> 1 = 0x2D, whose low 3 bits 101 give 5, or -3 when
    // signed. 0x0400000008 >> 3 = 0x80000001, which is INT32_MIN + 1. With `numbered`, the first
    // byte is skipped: 8 bits from bit 1 need a second data byte, and the lone id byte holds no
    // data.
    const struct {
        Bytes report;
        bool numbered;
        uint32_t bitOffset, bitSize;
        bool isSigned;
        bool ok;
        int32_t value;
    } cases[] = {
        {{0xF0, 0xFF, 0x0F}, false, 4, 16, false, true, 0xFFFF},
        {{0xF0, 0xFF, 0x0F}, false, 4, 16, true, true, -1},
        {{0x5A}, false, 1, 3, false, true, 5},
        {{0x5A}, false, 1, 3, true, true, -3},
        {{0x08, 0x00, 0x00, 0x00, 0x04}, false, 3, 32, false, true, INT32_MIN + 1},
        {{0x07, 0xAB}, true, 0, 8, false, true, 0xAB},  // the id byte is not counted
        {{0x07, 0xAB}, true, 1, 8, false, false, 0},    // one bit short
        {{0x07}, true, 0, 1, false, false, 0},          // nothing but the id
        {{0x01}, false, 4, 8, false, false, 0},
        {{}, false, 0, 1, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitOffset << "+" << c.bitSize);
        // Each report is copied into a heap buffer of exactly its length, so a read one byte past
        // it shows up under the sanitizer.
        Bytes report = c.report;  // exactly its size on the heap
        // Sentinel: a refused extraction must leave the output untouched, as checked below.
        int32_t value = 12345;
        EXPECT_EQ(hid::extractValue(report.data(), report.size(), c.numbered, c.bitOffset,
                                    c.bitSize, c.isSigned, &value),
                  c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 12345);
    }
}

struct Malformed {
    const char* name;
    Bytes descriptor;
};

TEST(HidItems, MalformedDescriptorsAreRefusedWhole)
{
    // The accepted cases above show that 32 nested collections, 8 open pushes and a 4096-byte
    // report pass. Several of these cases sit one step past those values: 33 nestings, 9 pushes,
    // 4097 bytes, and 4096 data bytes plus an id byte. The last case declares 5 × 2048 = 10240
    // one-bit values in total, each run being a range of 8 buttons whose last usage repeats.
    const Malformed cases[] = {
        {"empty", {}},
        {"item data cut by the end", cat({kTouch, {0x26, 0xFF}})},
        {"long item cut by the end", cat({kTouch, {0xFE, 0x10, 0x00, 0x01, 0x02}})},
        {"long item header cut by the end", cat({kTouch, {0xFE, 0x01}})},
        {"collection left open", Bytes(kTouch.begin(), kTouch.end() - 1)},
        {"end collection without collection", cat({{0xC0}, kTouch})},
        {"report size 0", {0x05, 0x01, 0x09, 0x30, 0x75, 0x00, 0x95, 0x01, 0x81, 0x02}},
        {"report size 33", {0x05, 0x01, 0x09, 0x30, 0x75, 0x21, 0x95, 0x01, 0x81, 0x02}},
        {"report size 2^32-1",
         {0x05, 0x01, 0x09, 0x30, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x95, 0x01, 0x81, 0x02}},
        {"report of 4097 bytes",
         {0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x96, 0x01, 0x10, 0x81, 0x02}},
        {"padding past 4096 bytes", cat({{0x75, 0x08, 0x96, 0x00, 0x10, 0x81, 0x03}, kX8})},
        {"4096 bytes and the id byte",
         cat({{0x85, 0x01, 0x75, 0x08, 0x96, 0xFF, 0x0F, 0x81, 0x03}, kX8})},
        {"size times count wraps 32 bits",
         {0x05, 0x01, 0x09, 0x30, 0x75, 0x10, 0x97, 0x00, 0x00, 0x00, 0x10, 0x81, 0x02}},
        {"collections nested 1000 deep", cat({repeat({0xA1, 0x00}, 1000), repeat({0xC0}, 1000)})},
        {"33 nested collections", cat({repeat({0xA1, 0x00}, 33), kX8, repeat({0xC0}, 33)})},
        {"2000 collections", repeat({0xA1, 0x00, 0xC0}, 2000)},
        {"pop without push", cat({{0xB4}, kTouch})},
        {"nine pushes", cat({repeat({0xA4}, 9), kTouch})},
        {"report id 0", cat({{0x85, 0x00}, kTouch})},
        {"report id beyond a byte", cat({{0x86, 0x00, 0x01}, kTouch})},
        {"reserved global tag", cat({{0xF4}, kTouch})},
        {"nested delimiters", cat({{0xA9, 0x01, 0xA9, 0x01}, kTouch})},
        {"delimiter closed before opened", cat({{0xA9, 0x00}, kTouch})},
        {"delimiter left open at the end", cat({kTouch, {0xA9, 0x01}})},
        {"10240 values",
         repeat({0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x75, 0x01, 0x96, 0x00, 0x08, 0x81, 0x02}, 5)},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.descriptor;  // exactly its size on the heap
        ZorlanUSBReportParser parser(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        EXPECT_FALSE(parser.parseReportDescriptor());
        // A refused descriptor leaves no report ids counted.
        EXPECT_EQ(parser.numReportIds(), 0);
        // Every lookup and every read must fail on the refused layout, including a read from a
        // zeroed 8-byte report.
        for (uint32_t usage : {kX, kTip, button(1)}) {
            Target t = target(usage);
            EXPECT_FALSE(parser.findValue(t));
            const unsigned char report[8] = {};
            EXPECT_FALSE(parser.getUsageData(t, report));
        }
        // The general parser must refuse the same descriptors and then hold no fields and no
        // collections. The input report size must also come out as 0.
        HidReport::ReportParser general;
        EXPECT_FALSE(general.parseReportDescriptor(bytes.data(), bytes.size()));
        EXPECT_TRUE(general.fields().empty());
        EXPECT_TRUE(general.collections().empty());
        EXPECT_EQ(hid::inputReportSize(bytes.data(), bytes.size()), 0u);
    }
}

TEST(HidItems, ARefusedDescriptorDropsWhatTheParserHeld)
{
    // A first, good parse fills the parser, so the refused parse that follows has state to drop.
    HidReport::ReportParser general;
    ASSERT_TRUE(general.parseReportDescriptor(kTouch.data(), kTouch.size()));
    // kTouch gives three fields, tip, X and Y; its padding item declares no field.
    EXPECT_EQ(general.fields().size(), 3u);
    // kTouch followed by a pop with no push before it.
    const Bytes broken = cat({kTouch, {0xB4}});
    EXPECT_FALSE(general.parseReportDescriptor(broken.data(), broken.size()));
    EXPECT_TRUE(general.fields().empty());
    // Had the earlier layout survived, this report would read tip 1, X 0x0010 and Y 0x0020.
    const unsigned char report[5] = {0x01, 0x10, 0x00, 0x20, 0x00};
    EXPECT_TRUE(general.parseInputReport(report, sizeof report).empty());

    // A null descriptor with a nonzero length must be refused rather than read.
    ZorlanUSBReportParser empty(nullptr, 16, false);
    EXPECT_FALSE(empty.parseReportDescriptor());
    // A null target handle must give false from both findValue and getUsageData.
    Target none;
    EXPECT_FALSE(empty.findValue(none));
    EXPECT_FALSE(empty.getUsageData(none, report, sizeof report));
}

}  // namespace
