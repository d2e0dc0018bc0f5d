// Both HID report parsers the host offers plug-ins (ZorlanUSBReportParser and
// HidReport::ReportParser) and the descriptor engine beneath them, on an arbitrary report
// descriptor followed by arbitrary reports.
//
// Input:
//   bytes 0-1   descriptor length L (little-endian), then L descriptor bytes
//   bytes 2-5   a usage to look for besides the usual ones (page << 16 | usage)
//   the rest    reports, each [length: 2 bytes, little-endian, at most 4097][bytes]
// Each report lies in memory of exactly its length. The report forms that take no length are
// given the report in a buffer as large as any report the descriptor can declare.
//
// Besides the sanitizers: what the parsers declare stays inside their bounds, both parsers
// agree on the report ids, and a value ZorlanUSBReportParser reads out of a report is the
// value HidReport::ReportParser gives the same field.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "contract/HidReportParser.h"
#include "contract/ZorlanUSBReportParser.h"
#include "fuzz/support/Harness.h"
#include "host/hid/HidDescriptor.h"
#include "util/Logger.h"

namespace {

using fuzzsupport::fail;

// X, Y, tip switch, in range, contact id, pressure, button 1, and the input's own.
const uint32_t kUsages[] = {0x00010030, 0x00010031, 0x000D0042, 0x000D0032,
                            0x000D0051, 0x000D0030, 0x00090001};

void checkDescriptor(const hid::Descriptor& d)
{
    for (const hid::ReportItem& item : d.items()) {
        if (item.bitSize < 1 || item.bitSize > hid::kMaxValueBits)
            fail("a value wider than 32 bits or empty");
        if (item.count < 1 || item.usages.empty() || item.usages.size() > item.count)
            fail("an item's usages do not fit its count");
        if (item.collection >= static_cast<int32_t>(d.collections().size()))
            fail("an item in a collection that does not exist");
        const uint64_t end = uint64_t(item.bitOffset) + uint64_t(item.count) * item.bitSize;
        if ((end + 7) / 8 + (d.numbered() ? 1 : 0) > hid::kMaxReportBytes)
            fail("an item beyond the largest report");
    }
    for (size_t i = 0; i < d.collections().size(); ++i)
        if (d.collections()[i].parent >= static_cast<int32_t>(i))
            fail("a collection's parent does not come before it");
    if (d.largestInputReportBytes() > hid::kMaxReportBytes)
        fail("an input report beyond the largest report");
}

void checkReportParser(const HidReport::ReportParser& p)
{
    const int32_t fields = static_cast<int32_t>(p.fields().size());
    const int32_t collections = static_cast<int32_t>(p.collections().size());
    for (const HidReport::Field& f : p.fields())
        if (f.bitSize < 1 || f.bitSize > 32 || f.collection >= collections)
            fail("a field out of bounds");
    for (int32_t i = 0; i < collections; ++i) {
        const HidReport::Collection& c = p.collections()[i];
        if (c.parent >= i)
            fail("a collection's parent does not come before it");
        for (const HidReport::CollectionEntry& e : c.entries)
            if (e.field >= fields || e.collection >= collections ||
                (e.field < 0) == (e.collection < 0))
                fail("a collection entry that is neither one field nor one collection");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Logger::Instance()->setMask(oidAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    size_t length = data[0] | data[1] << 8;
    const uint32_t extraUsage = uint32_t(data[2]) | uint32_t(data[3]) << 8 |
                                uint32_t(data[4]) << 16 | uint32_t(data[5]) << 24;
    data += 6;
    size -= 6;
    if (length > size)
        length = size;
    std::vector<unsigned char> descriptor(data, data + length);
    data += length;
    size -= length;

    std::vector<std::vector<unsigned char>> reports;
    while (size >= 2) {
        size_t n = (data[0] | data[1] << 8) % (hid::kMaxReportBytes + 2);
        data += 2;
        size -= 2;
        if (n > size)
            n = size;
        reports.emplace_back(data, data + n);
        data += n;
        size -= n;
    }

    hid::Descriptor engine;
    const bool parsed = engine.parse(descriptor.data(), descriptor.size());
    if (parsed)
        checkDescriptor(engine);
    if (hid::inputReportSize(descriptor.data(), descriptor.size()) !=
        (parsed ? engine.largestInputReportBytes() : 0))
        fail("inputReportSize disagrees with the descriptor");

    ZorlanUSBReportParser zorlan(descriptor.data(), static_cast<unsigned>(descriptor.size()),
                                 (extraUsage & 1) != 0);
    const bool zorlanParsed = zorlan.parseReportDescriptor();
    HidReport::ReportParser general;
    const bool generalParsed =
        general.parseReportDescriptor(descriptor.data(), static_cast<unsigned>(descriptor.size()));
    if (zorlanParsed != parsed || generalParsed != parsed)
        fail("the parsers disagree on whether the descriptor is sound");
    checkReportParser(general);
    if (zorlan.numReportIds() != general.numReportIds())
        fail("the parsers disagree on the report ids");

    std::vector<boost::shared_ptr<_target_info>> targets;
    for (size_t i = 0; i <= sizeof kUsages / sizeof kUsages[0]; ++i) {
        boost::shared_ptr<_target_info> t(new _target_info());
        const uint32_t usage = i < sizeof kUsages / sizeof kUsages[0] ? kUsages[i] : extraUsage;
        t->usagePage = static_cast<int32_t>(usage >> 16);
        t->usage = static_cast<int32_t>(usage & 0xFFFF);
        zorlan.findValue(t);
        targets.push_back(t);
    }

    // Room for the largest report and then some: the forms without a length read up to
    // what the descriptor declares.
    std::vector<unsigned char> padded(hid::kMaxReportBytes + 8);
    for (const std::vector<unsigned char>& r : reports) {
        std::unique_ptr<unsigned char[]> report(new unsigned char[r.size() ? r.size() : 1]);
        if (!r.empty())
            memcpy(report.get(), r.data(), r.size());
        const unsigned n = static_cast<unsigned>(r.size());
        std::fill(padded.begin(), padded.end(), 0);
        std::copy(r.begin(), r.end(), padded.begin());

        const std::vector<HidReport::Field*> refreshed = general.parseInputReport(report.get(), n);
        for (boost::shared_ptr<_target_info>& t : targets) {
            const bool read = zorlan.getUsageData(t, report.get(), n);
            zorlan.getUsageData(t, padded.data());
            if (!read)
                continue;
            const _target_location& at = t->location;
            if (at.bitSize < 1 || at.bitSize > 32 ||
                (uint64_t(at.bitOffset) + at.bitSize + 7) / 8 + (zorlan.numReportIds() ? 1 : 0) > n)
                fail("a value read from beyond the report");
            const uint32_t usage =
                static_cast<uint32_t>(t->usagePage) << 16 | static_cast<uint32_t>(t->usage);
            for (const HidReport::Field* f : refreshed)
                if (f->usage == usage && f->type == HidReport::INPUT_REPORT &&
                    f->bitOffset == at.bitOffset && f->bitSize == at.bitSize &&
                    uint32_t(f->reportId) == at.reportId && f->value != t->value)
                    fail("the parsers read one field of one report differently");
        }
        // Every second field again, through the form that refreshes a list.
        std::vector<HidReport::Field*> some;
        for (size_t i = 0; i < refreshed.size(); i += 2)
            some.push_back(refreshed[i]);
        some.push_back(nullptr);
        if (general.parseInputReport(report.get(), n, some) > some.size())
            fail("more fields refreshed than were given");
    }
    return 0;
}
