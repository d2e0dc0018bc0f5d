/*
 * Parses a HID report descriptor in one pass and lays out its reports. Descriptor::parse points a
 * Walker at its own item and collection vectors. walk decodes each short item and dispatches it to
 * mainItem, globalItem or localItem. These keep the global state, the pending usages, the stack of
 * open collections and a running bit count per report kind and id. Each main item turns that state
 * into a ReportItem or CollectionInfo and clears the locals. parse then gathers the ids seen and
 * the report sizes, and clears everything if any step refused the descriptor.
 */
#include "host/hid/HidDescriptor.h"

namespace hid {
namespace {

// Item types and tags of short items (prefix byte: tag in bits 4-7, type in bits 2-3,
// data size code in bits 0-1).
enum : uint8_t { kTypeMain = 0, kTypeGlobal = 1, kTypeLocal = 2 };
enum : uint8_t {
    kMainInput = 8,
    kMainOutput = 9,
    kMainCollection = 10,
    kMainFeature = 11,
    kMainEndCollection = 12,
};
enum : uint8_t {
    kGlobalUsagePage = 0,
    kGlobalLogicalMinimum = 1,
    kGlobalLogicalMaximum = 2,
    kGlobalPhysicalMinimum = 3,
    kGlobalPhysicalMaximum = 4,
    kGlobalUnitExponent = 5,
    kGlobalUnit = 6,
    kGlobalReportSize = 7,
    kGlobalReportId = 8,
    kGlobalReportCount = 9,
    kGlobalPush = 10,
    kGlobalPop = 11,
};
enum : uint8_t {
    kLocalUsage = 0,
    kLocalUsageMinimum = 1,
    kLocalUsageMaximum = 2,
    kLocalDelimiter = 10,
};
const uint8_t kLongItemPrefix = 0xFE;
const uint32_t kReportKinds = 3;
const uint32_t kReportIdCount = 256;

int32_t signExtend(uint32_t value, uint32_t bits)
{
    // No data bits (a zero-size item) read as 0.
    if (bits == 0)
        return 0;
    if (bits >= 32)
        return static_cast<int32_t>(value);
    // Masking to `bits` bits, then flipping and subtracting the sign bit, extends the sign: 8 bits
    // of 0xFF give 0x7F - 0x80 = -1, while 0x7F stays 127.
    const uint32_t sign = 1u << (bits - 1);
    value &= (sign << 1) - 1;
    return static_cast<int32_t>((value ^ sign) - sign);
}

// The global state, as Push saves it and Pop brings it back. The maxima are kept as the
// descriptor gives them: whether they are signed is known only once the minimum is.
struct Globals {
    uint32_t usagePage = 0;
    int32_t logicalMinimum = 0;
    uint32_t logicalMaximum = 0;
    uint32_t logicalMaximumBits = 0;
    int32_t physicalMinimum = 0;
    uint32_t physicalMaximum = 0;
    uint32_t physicalMaximumBits = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;

    static int32_t maximum(int32_t minimum, uint32_t raw, uint32_t bits)
    {
        // With minimum -1, a one-byte maximum of 0xFF reads as -1; with minimum 0 the same byte
        // reads as 255.
        return minimum < 0 ? signExtend(raw, bits) : static_cast<int32_t>(raw);
    }
};

struct Locals {
    std::vector<uint32_t> usages;
    std::vector<bool> extended;  // per usage: declared with its page (four bytes)
    bool haveMinimum = false;
    uint32_t minimum = 0;
    uint32_t minimumSize = 0;
    uint32_t delimiterDepth = 0;
    uint32_t delimiterBranch = 0;

    void clear()
    {
        usages.clear();
        extended.clear();
        haveMinimum = false;
        minimum = minimumSize = delimiterDepth = delimiterBranch = 0;
    }
    void add(uint32_t usage, bool isExtended)
    {
        // usages and extended always grow together, so index i in one matches index i in the
        // other, as applyLastUsagePage needs.
        if (usages.size() >= kMaxUsages)
            return;  // the item cannot use more usages than it has values anyway
        usages.push_back(usage);
        extended.push_back(isExtended);
    }
};

// One walk over a descriptor. Every step either applies an item or refuses the descriptor.
class Walker {
public:
    // One bit counter per kind and id: 3 * 256 = 768 counters, all starting at 0.
    Walker(std::vector<ReportItem>& items, std::vector<CollectionInfo>& collections)
        : m_items(items), m_collections(collections), m_bits(kReportKinds * kReportIdCount, 0)
    {
    }

    bool walk(const uint8_t* data, size_t length);

    bool idSeen(uint32_t id) const { return m_idSeen[id]; }
    uint32_t bits(uint32_t kind, uint32_t id) const { return m_bits[kind * kReportIdCount + id]; }

private:
    bool mainItem(uint8_t tag, uint32_t data);
    bool globalItem(uint8_t tag, uint32_t data, uint32_t size);
    bool localItem(uint8_t tag, uint32_t data, uint32_t size);
    bool reportItem(ReportKind kind, uint32_t flags);
    void applyLastUsagePage();
    void noteItemInOpenCollections();

    std::vector<ReportItem>& m_items;
    std::vector<CollectionInfo>& m_collections;
    Globals m_globals;
    std::vector<Globals> m_pushed;
    Locals m_locals;
    std::vector<int32_t> m_open;    // open collections, innermost last
    std::vector<bool> m_holdsItem;  // per collection: an item was declared inside it
    std::vector<uint32_t> m_bits;   // bits declared so far, per report kind and id
    bool m_idSeen[kReportIdCount] = {};
    uint32_t m_values = 0;
    uint32_t m_sequence = 0;
};

bool Walker::walk(const uint8_t* data, size_t length)
{
    size_t at = 0;
    while (at < length) {
        const uint8_t prefix = data[at];
        if (prefix == kLongItemPrefix) {
            // Long item: prefix, data size, tag, data. Nothing a parser uses is declared
            // this way; skip it whole.
            if (length - at < 3 || length - at - 3 < data[at + 1])
                return false;
            at += 3 + data[at + 1];
            continue;
        }
        static const uint32_t kSizes[4] = {0, 1, 2, 4};
        // Size code 3 means four data bytes, not three.
        const uint32_t size = kSizes[prefix & 3];
        // at < length here, so length - at - 1 cannot wrap.
        if (length - at - 1 < size)
            return false;  // the item's data runs past the end
        uint32_t value = 0;
        // Data bytes are little-endian: 0x34 then 0x12 give 0x1234.
        for (uint32_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(data[at + 1 + i]) << (8 * i);
        at += 1 + size;

        const uint8_t tag = prefix >> 4;
        bool ok = true;
        switch ((prefix >> 2) & 3) {
        case kTypeMain:
            ok = mainItem(tag, value);
            break;
        case kTypeGlobal:
            ok = globalItem(tag, value, size);
            break;
        case kTypeLocal:
            ok = localItem(tag, value, size);
            break;
        default:
            break;  // reserved item type: nothing to apply
        }
        if (!ok)
            return false;
    }
    // A collection or delimiter set still open at the end refuses the descriptor, even when every
    // item applied.
    return m_open.empty() && m_locals.delimiterDepth == 0;
}

bool Walker::globalItem(uint8_t tag, uint32_t data, uint32_t size)
{
    switch (tag) {
    case kGlobalUsagePage:
        // Kept to 16 bits so it can be shifted into the high half of a full usage.
        m_globals.usagePage = data & 0xFFFF;
        return true;
    case kGlobalLogicalMinimum:
        // Sign-extended at once from the item's own size: a one-byte 0x81 is -127.
        m_globals.logicalMinimum = signExtend(data, size * 8);
        return true;
    case kGlobalLogicalMaximum:
        m_globals.logicalMaximum = data;
        // The width is kept so Globals::maximum can read the maximum as signed or not, against the
        // minimum in force at the main item.
        m_globals.logicalMaximumBits = size * 8;
        return true;
    case kGlobalPhysicalMinimum:
        m_globals.physicalMinimum = signExtend(data, size * 8);
        return true;
    case kGlobalPhysicalMaximum:
        m_globals.physicalMaximum = data;
        m_globals.physicalMaximumBits = size * 8;
        return true;
    case kGlobalUnitExponent:
    case kGlobalUnit:
        return true;  // units are not needed to read values
    case kGlobalReportSize:
        m_globals.reportSize = data;
        return true;
    case kGlobalReportId:
        // Id 0 stands for "no id" in m_bits and ReportItem, so a declared 0 is refused, as is any
        // id that does not fit a byte.
        if (data == 0 || data >= kReportIdCount)
            return false;
        m_globals.reportId = static_cast<uint8_t>(data);
        // parse builds its id list from these flags, and that list decides whether reports carry
        // an id byte.
        m_idSeen[data] = true;
        return true;
    case kGlobalReportCount:
        m_globals.reportCount = data;
        return true;
    case kGlobalPush:
        // Push depth is capped at kMaxPushDepth, and a Pop without a Push refuses the descriptor.
        if (m_pushed.size() >= kMaxPushDepth)
            return false;
        m_pushed.push_back(m_globals);
        return true;
    case kGlobalPop:
        if (m_pushed.empty())
            return false;
        m_globals = m_pushed.back();
        m_pushed.pop_back();
        return true;
    default:
        return false;  // reserved global tag: the descriptor cannot be understood
    }
}

bool Walker::localItem(uint8_t tag, uint32_t data, uint32_t size)
{
    // Inside a delimited set only the first alternative counts.
    const bool alternative = m_locals.delimiterBranch > 1;
    switch (tag) {
    case kLocalUsage:
        // delimiterBranch counts sets opened since the last main item. Usages before and inside
        // the first set count; after a second set opens, every usage up to the main item is
        // ignored.
        if (!alternative) {
            // A four-byte usage is already full; a shorter one takes the page in force: page 0x0D
            // and usage 0x42 give 0x000D0042.
            if (size == 4)
                m_locals.add(data, true);
            else
                m_locals.add(m_globals.usagePage << 16 | (data & 0xFFFF), false);
        }
        return true;
    case kLocalUsageMinimum:
        if (!alternative) {
            m_locals.haveMinimum = true;
            m_locals.minimum = data;
            m_locals.minimumSize = size;
        }
        return true;
    case kLocalUsageMaximum: {
        // A maximum without a minimum declares nothing.
        if (alternative || !m_locals.haveMinimum)
            return true;
        // A range stays within one page: the minimum's own page when it names one.
        const bool extended = m_locals.minimumSize == 4;
        const uint32_t page = extended ? m_locals.minimum >> 16 : m_globals.usagePage;
        if (size == 4 && data >> 16 != page)
            return true;  // a range across pages declares nothing
        const uint32_t first = m_locals.minimum & 0xFFFF;
        const uint32_t last = data & 0xFFFF;
        // The range is inclusive and stops at kMaxUsages: minimum 0x30 and maximum 0x32 on page 1
        // add 0x10030, 0x10031 and 0x10032. A maximum below the minimum adds nothing.
        for (uint32_t u = first; u <= last && m_locals.usages.size() < kMaxUsages; ++u)
            m_locals.add(page << 16 | u, extended);
        return true;
    }
    case kLocalDelimiter:
        if (data != 0) {
            // Depth is only ever 0 or 1, and a close without an open is refused below.
            if (m_locals.delimiterDepth != 0)
                return false;  // sets do not nest
            m_locals.delimiterDepth = 1;
            ++m_locals.delimiterBranch;
        } else {
            if (m_locals.delimiterDepth == 0)
                return false;
            m_locals.delimiterDepth = 0;
        }
        return true;
    default:
        return true;  // designators and strings do not shape reports
    }
}

// A usage page declared after a main item's short usages, and not used by any of them,
// belongs to those trailing usages ("Usage (X), Usage Page (Generic Desktop), Input").
void Walker::applyLastUsagePage()
{
    const uint32_t page = m_globals.usagePage;
    // Walks back from the last usage, skipping four-byte ones and stopping at the first whose page
    // already matches. For page 9, usage 1, then page 1 before Input, the usage becomes
    // 0x00010001.
    for (size_t i = m_locals.usages.size(); i-- > 0;) {
        if (m_locals.extended[i])
            continue;
        if (m_locals.usages[i] >> 16 == page)
            break;
        m_locals.usages[i] = page << 16 | (m_locals.usages[i] & 0xFFFF);
    }
}

void Walker::noteItemInOpenCollections()
{
    // Walks from the innermost collection outward: the first item inside a collection marks it and
    // every enclosing one not yet marked, giving each the report id in force.
    for (size_t i = m_open.size(); i-- > 0;) {
        const int32_t c = m_open[i];
        if (m_holdsItem[c])
            break;  // and so do the collections around it
        m_holdsItem[c] = true;
        m_collections[c].reportId = m_globals.reportId;
    }
}

bool Walker::reportItem(ReportKind kind, uint32_t flags)
{
    const uint32_t size = m_globals.reportSize;
    const uint32_t count = m_globals.reportCount;
    const bool hasUsages = !m_locals.usages.empty();
    // A count of values with no bits declares nothing readable.
    if (count > 0 && size == 0)
        return false;
    // Only padding may be wider than kMaxValueBits, since extractValue reads at most 32 bits.
    if (count > 0 && hasUsages && size > kMaxValueBits)
        return false;
    // Computed in 64 bits so size times count cannot wrap; size 8 and count 4 add 32 bits.
    const uint64_t itemBits = static_cast<uint64_t>(size) * count;
    // Each kind and id has its own layout; id 0 is used when the descriptor declares no ids.
    uint32_t& used = m_bits[static_cast<uint32_t>(kind) * kReportIdCount + m_globals.reportId];
    if (used + itemBits > static_cast<uint64_t>(kMaxReportBytes) * 8)
        return false;
    // Padding and zero-count items mark the collections around them too, before the usage check.
    noteItemInOpenCollections();

    if (hasUsages && count > 0) {
        m_values += count;  // cannot wrap: count * size fits a report, size >= 1
        if (m_values > kMaxValues)
            return false;
        ReportItem item;
        item.kind = kind;
        item.reportId = m_globals.reportId;
        // Only the low nine data bits are kept.
        item.flags = static_cast<uint16_t>(flags & 0x1FF);
        // The item starts where earlier items of the same report ended: after an 8-bit item, the
        // next starts at bit 8.
        item.bitOffset = used;
        item.bitSize = size;
        item.count = count;
        item.logicalMinimum = m_globals.logicalMinimum;
        item.logicalMaximum = Globals::maximum(m_globals.logicalMinimum, m_globals.logicalMaximum,
                                               m_globals.logicalMaximumBits);
        item.physicalMinimum = m_globals.physicalMinimum;
        item.physicalMaximum = Globals::maximum(
            m_globals.physicalMinimum, m_globals.physicalMaximum, m_globals.physicalMaximumBits);
        item.collection = m_open.empty() ? -1 : m_open.back();
        item.sequence = m_sequence++;
        // Usages beyond count are dropped; fewer are kept as they are, and ReportItem::usage
        // repeats the last one.
        const size_t kept = m_locals.usages.size() < count ? m_locals.usages.size() : count;
        item.usages.assign(m_locals.usages.begin(), m_locals.usages.begin() + kept);
        m_items.push_back(item);
    }
    // Padding advances the offset too, so later fields land where the device puts them.
    used += static_cast<uint32_t>(itemBits);
    return true;
}

bool Walker::mainItem(uint8_t tag, uint32_t data)
{
    // Runs before every main item, collections included, so a collection's usage takes a trailing
    // page as well.
    applyLastUsagePage();
    bool ok = true;
    switch (tag) {
    case kMainInput:
        ok = reportItem(ReportKind::Input, data);
        break;
    case kMainOutput:
        ok = reportItem(ReportKind::Output, data);
        break;
    case kMainFeature:
        ok = reportItem(ReportKind::Feature, data);
        break;
    case kMainCollection: {
        if (m_open.size() >= kMaxDepth || m_collections.size() >= kMaxCollections)
            return false;
        CollectionInfo info;
        // A collection's usage is its first local usage, or 0 when it has none.
        info.usage = m_locals.usages.empty() ? 0 : m_locals.usages[0];
        info.type = static_cast<uint8_t>(data);
        info.parent = m_open.empty() ? -1 : m_open.back();
        // Provisional: noteItemInOpenCollections overwrites it with the id of the first item
        // inside.
        info.reportId = m_globals.reportId;
        info.sequence = m_sequence++;
        // The index is taken before push_back, so it is the new entry's position; m_holdsItem
        // grows alongside.
        m_open.push_back(static_cast<int32_t>(m_collections.size()));
        m_collections.push_back(info);
        m_holdsItem.push_back(false);
        break;
    }
    case kMainEndCollection:
        if (m_open.empty())
            return false;
        // A closed collection keeps its entry; only the stack of open ones shrinks.
        m_open.pop_back();
        break;
    default:
        break;  // reserved main tag: declares nothing
    }
    // Locals are cleared after every main item, reserved tags and refused items included.
    m_locals.clear();
    return ok;
}

}  // namespace

void Descriptor::clear()
{
    m_items.clear();
    m_collections.clear();
    m_reportIds.clear();
    m_reports.clear();
}

bool Descriptor::parse(const uint8_t* data, size_t length)
{
    // Clearing first means a refused or repeated parse leaves nothing of an earlier one.
    clear();
    if (!data || length == 0)
        return false;
    Walker walker(m_items, m_collections);
    bool ok = walker.walk(data, length);

    // Id 0 is never listed, so numbered() means at least one id was declared.
    for (uint32_t id = 1; ok && id < kReportIdCount; ++id)
        if (walker.idSeen(id))
            m_reportIds.push_back(static_cast<uint8_t>(id));
    // Once any id is declared, every report counts one id byte.
    const uint32_t idByte = m_reportIds.empty() ? 0 : 1;
    for (uint32_t kind = 0; ok && kind < kReportKinds; ++kind) {
        for (uint32_t id = 0; ok && id < kReportIdCount; ++id) {
            const uint32_t bits = walker.bits(kind, id);
            if (bits == 0)
                continue;
            // The walk already caps a report at 32768 bits; here the id byte is added, so 32768
            // bits in a numbered descriptor make 4097 bytes and refuse.
            ok = (bits + 7) / 8 + idByte <= kMaxReportBytes;
            m_reports.push_back(
                ReportBits{static_cast<ReportKind>(kind), static_cast<uint8_t>(id), bits});
        }
    }
    if (!ok)
        clear();
    return ok;
}

uint32_t Descriptor::reportBytes(ReportKind kind, uint8_t id) const
{
    for (const ReportBits& r : m_reports)
        if (r.kind == kind && r.id == id)
            return (r.bits + 7) / 8 + (numbered() ? 1 : 0);
    return 0;
}

uint32_t Descriptor::largestInputReportBytes() const
{
    uint32_t largest = 0;
    for (const ReportBits& r : m_reports) {
        const uint32_t bytes = reportBytes(r.kind, r.id);
        if (r.kind == ReportKind::Input && bytes > largest)
            largest = bytes;
    }
    return largest;
}

bool extractValue(const unsigned char* report, size_t length, bool numbered, uint32_t bitOffset,
                  uint32_t bitSize, bool isSigned, int32_t* value)
{
    if (!report || !value || bitSize == 0 || bitSize > 32)
        return false;
    const size_t skip = numbered ? 1 : 0;
    const uint64_t endBit = static_cast<uint64_t>(bitOffset) + bitSize;
    // length < skip is tested first so length - skip cannot wrap: offset 12 and size 8 need (20 +
    // 7) / 8 = 3 bytes after the id.
    if (length < skip || (endBit + 7) / 8 > length - skip)
        return false;
    const unsigned char* first = report + skip + bitOffset / 8;
    const uint32_t shift = bitOffset % 8;
    // shift is at most 7 and bitSize at most 32, so 39 bits span five bytes, which fit the 64-bit
    // raw.
    const uint32_t bytes = (shift + bitSize + 7) / 8;  // at most 5
    uint64_t raw = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        raw |= static_cast<uint64_t>(first[i]) << (8 * i);
    // The mask is built in 64 bits so a 32-bit value does not shift a 32-bit 1 by 32.
    const uint32_t bits = static_cast<uint32_t>((raw >> shift) & ((uint64_t(1) << bitSize) - 1));
    *value = isSigned ? signExtend(bits, bitSize) : static_cast<int32_t>(bits);
    return true;
}

uint32_t inputReportSize(const unsigned char* descriptor, size_t length)
{
    Descriptor parsed;
    // A refused descriptor and one with no input report both give 0.
    return parsed.parse(descriptor, length) ? parsed.largestInputReportBytes() : 0;
}

}  // namespace hid
