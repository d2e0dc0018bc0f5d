/*
 * Turns a HID report descriptor into a flat list of per-value fields and a tree of collections,
 * then fills field values from input reports. parseReportDescriptor resets all state and hands the
 * bytes to hid::Descriptor. It copies the collections and merges items with child collections by
 * descriptor sequence, so each collection's entries keep descriptor order. Both parseInputReport
 * overloads go through refresh, which uses the report-ID count recorded at parse time. The
 * returned Field pointers point into m_fields, so the next parseReportDescriptor call, which
 * clears that vector, makes them dangle.
 */
#include "contract/HidReportParser.h"

#include "host/hid/HidDescriptor.h"

namespace HidReport {

ReportParser::ReportParser() = default;
ReportParser::~ReportParser() = default;

bool ReportParser::parseReportDescriptor(const unsigned char* descriptor, unsigned int length)
{
    // Clearing comes before parsing, so a descriptor that fails leaves no fields, no collections
    // and zero report IDs from an earlier one.
    m_fields.clear();
    m_collections.clear();
    m_numReportIds = 0;
    hid::Descriptor parsed;
    if (!parsed.parse(descriptor, length))
        return false;
    m_numReportIds = static_cast<int>(parsed.reportIds().size());

    // Collections are copied before the merge so that m_collections has a slot for every parent
    // index the merge pushes entries into.
    for (const hid::CollectionInfo& info : parsed.collections()) {
        Collection c;
        c.usage = info.usage;
        c.type = info.type;
        c.parent = info.parent;
        m_collections.push_back(c);
    }

    // Items and collections each come in descriptor order; merging them by their place in
    // the descriptor lists what every collection holds in that order.
    const std::vector<hid::ReportItem>& items = parsed.items();
    const std::vector<hid::CollectionInfo>& infos = parsed.collections();
    size_t item = 0, nested = 0;
    while (item < items.size() || nested < infos.size()) {
        // When both lists still have members, the lower sequence goes first and a tie goes to the
        // collection; an item at sequence 3 and a collection at sequence 5 take the item first.
        const bool takeItem =
            nested == infos.size() ||
            (item < items.size() && items[item].sequence < infos[nested].sequence);
        if (!takeItem) {
            const hid::CollectionInfo& info = infos[nested];
            // A top-level collection (parent below zero) is listed only in m_collections and
            // appears in no parent's entries.
            if (info.parent >= 0) {
                CollectionEntry e;
                e.usage = info.usage;
                e.reportId = info.reportId;
                // A child collection is referred to by its index in m_collections, which matches
                // its index in infos because both were filled in the same order.
                e.collection = static_cast<int32_t>(nested);
                m_collections[info.parent].entries.push_back(e);
            }
            ++nested;
            continue;
        }
        const hid::ReportItem& it = items[item++];
        // Each value of the item becomes its own Field; an item with count 4 yields four fields,
        // each with usage(i) and valueOffset(i) for its place.
        for (uint32_t i = 0; i < it.count; ++i) {
            Field f;
            f.usage = it.usage(i);
            f.reportId = it.reportId;
            f.type = static_cast<uint8_t>(it.kind);
            f.isSigned = it.isSigned();
            f.flags = it.flags;
            f.bitOffset = it.valueOffset(i);
            f.bitSize = it.bitSize;
            f.logicalMinimum = it.logicalMinimum;
            f.logicalMaximum = it.logicalMaximum;
            f.physicalMinimum = it.physicalMinimum;
            f.physicalMaximum = it.physicalMaximum;
            f.collection = it.collection;
            if (it.collection >= 0) {
                CollectionEntry e;
                e.usage = f.usage;
                e.reportId = f.reportId;
                // The field is pushed just below, so the current size is the index it will get.
                e.field = static_cast<int32_t>(m_fields.size());
                m_collections[it.collection].entries.push_back(e);
            }
            m_fields.push_back(f);
        }
    }
    return true;
}

bool ReportParser::refresh(Field& field, const unsigned char* report, unsigned int length) const
{
    // Only input fields are refreshed; output and feature fields return false and keep their
    // value.
    if (field.type != INPUT_REPORT)
        return false;
    const bool numbered = m_numReportIds > 0;
    // With any report ID declared, byte 0 of the report is the ID and fields of other reports are
    // skipped; callers have already ruled out an empty report.
    if (numbered && field.reportId != report[0])
        return false;
    return hid::extractValue(report, length, numbered, field.bitOffset, field.bitSize,
                             field.isSigned, &field.value);
}

std::vector<Field*> ReportParser::parseInputReport(const unsigned char* report, unsigned int length)
{
    std::vector<Field*> found;
    // A null or empty report refreshes nothing and returns an empty list.
    if (!report || length == 0)
        return found;
    for (Field& field : m_fields)
        if (refresh(field, report, length))
            found.push_back(&field);
    return found;
}

unsigned int ReportParser::parseInputReport(const unsigned char* report, unsigned int length,
                                            const std::vector<Field*>& fields)
{
    if (!report || length == 0)
        return 0;
    unsigned int refreshed = 0;
    // Null entries are skipped, and the count covers only fields whose value was actually read.
    for (Field* field : fields)
        if (field && refresh(*field, report, length))
            ++refreshed;
    return refreshed;
}

}  // namespace HidReport
