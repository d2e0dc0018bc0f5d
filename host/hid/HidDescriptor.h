#ifndef HOST_HID_HIDDESCRIPTOR_H
#define HOST_HID_HIDDESCRIPTOR_H

// The host's one HID report-descriptor engine: it walks the items of a report descriptor
// and lays out every report the descriptor declares. Both report parsers offered to
// plug-ins (ZorlanUSBReportParser and HidReport::ReportParser) stand on it, and the USB
// runtime asks it for the size of a device's input reports.
//
// What a descriptor means follows the HID rules as the Linux HID core applies them:
//
// - Items: short items (a prefix byte with 0, 1, 2 or 4 data bytes) and long items (0xFE,
//   a length byte, a tag byte, data), which declare nothing a report parser uses and are
//   skipped whole.
// - Global items (usage page, logical and physical ranges, report size, count and id,
//   push and pop) carry over from main item to main item; local items (usages, usage
//   minimum and maximum, delimiters) belong to the next main item only.
// - A usage of one or two bytes takes the usage page in force; a four-byte usage is a full
//   32-bit usage (page in the high half). A usage page declared after the usages of a main
//   item, and used by none of them, is applied to the trailing short usages.
// - Within a report, the values of each Input, Output or Feature item follow each other
//   LSB first. Bit offsets count from the first byte after the report-id byte when the
//   descriptor declares report ids, from the first byte otherwise. Input, output and
//   feature reports are laid out separately, per report id.
// - A value is sign-extended when its logical minimum is negative. The logical maximum
//   is read as signed or unsigned the same way.
// - Value i of an item takes the item's usage i; a usage list shorter than the item's
//   report count repeats its last usage. An item without usages is padding: it takes its
//   bits and declares no field.
//
// A descriptor that breaks these rules, or the bounds below, is refused whole: parse()
// returns false and the result declares nothing. The bounds keep a hostile or corrupt
// descriptor from costing the host more than a little time and memory; real touch
// screens and pen tablets stay far below them.

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace hid {

enum : uint32_t {
    kMaxReportBytes = 4096,  // one report, its id byte included
    kMaxDepth = 32,          // collections open inside each other
    kMaxCollections = 1024,  // collections in one descriptor
    kMaxPushDepth = 8,       // global states pushed and not yet popped
    kMaxUsages = 1024,   // usages one main item may declare; ranges beyond are cut (not refused)
    kMaxValues = 8192,   // values of all items that carry usages, all reports together
    kMaxValueBits = 32,  // a value that carries a usage fits an int32
};

enum class ReportKind : uint8_t { Input = 0, Output = 1, Feature = 2 };

// Data bits of an Input, Output or Feature item.
enum : uint16_t {
    kItemConstant = 0x01,
    kItemVariable = 0x02,
    kItemRelative = 0x04,
    kItemNullState = 0x40,
};

// One Input, Output or Feature item that carries usages: `count` values of `bitSize` bits
// each, the first at `bitOffset`.
struct ReportItem {
    ReportKind kind = ReportKind::Input;
    uint8_t reportId = 0;  // 0 when the descriptor declares no report ids
    uint16_t flags = 0;    // the item's data bits (kItem...)
    uint32_t bitOffset = 0;
    uint32_t bitSize = 0;  // 1 to kMaxValueBits
    uint32_t count = 0;    // at least 1
    int32_t logicalMinimum = 0;
    int32_t logicalMaximum = 0;
    int32_t physicalMinimum = 0;
    int32_t physicalMaximum = 0;
    int32_t collection = -1;  // innermost open collection (index in collections()), -1 none
    uint32_t sequence = 0;    // place among items and collections, in descriptor order
    // Full usages of the first values, never more than `count` and never empty.
    std::vector<uint32_t> usages;

    bool isSigned() const { return logicalMinimum < 0; }
    uint32_t usage(uint32_t value) const
    {
        return usages[value < usages.size() ? value : usages.size() - 1];
    }
    uint32_t valueOffset(uint32_t value) const { return bitOffset + value * bitSize; }
};

struct CollectionInfo {
    uint32_t usage = 0;  // full usage of the collection (its first usage; 0 when it has none)
    uint8_t type = 0;    // 0 physical, 1 application, 2 logical, ...
    int32_t parent = -1;
    // The report id of the first item inside the collection (at any depth); the id in force
    // when the collection opened if it holds no item.
    uint8_t reportId = 0;
    uint32_t sequence = 0;  // place among items and collections, in descriptor order
};

class Descriptor {
public:
    // Walks `length` bytes of descriptor. False, with nothing declared, when the descriptor
    // is empty or malformed.
    bool parse(const uint8_t* data, size_t length);

    // Items and collections in descriptor order.
    const std::vector<ReportItem>& items() const { return m_items; }
    const std::vector<CollectionInfo>& collections() const { return m_collections; }
    // Distinct report ids the descriptor declares, ascending; empty when reports carry no id.
    const std::vector<uint8_t>& reportIds() const { return m_reportIds; }
    bool numbered() const { return !m_reportIds.empty(); }

    // Bytes of report `id` of `kind`, its id byte included; 0 when no item lies in it.
    uint32_t reportBytes(ReportKind kind, uint8_t id) const;
    // Bytes of the largest input report, its id byte included; 0 when there is none.
    uint32_t largestInputReportBytes() const;

private:
    struct ReportBits {
        ReportKind kind;
        uint8_t id;
        uint32_t bits;
    };
    void clear();

    std::vector<ReportItem> m_items;
    std::vector<CollectionInfo> m_collections;
    std::vector<uint8_t> m_reportIds;
    std::vector<ReportBits> m_reports;  // every report that holds bits, padding included
};

// Reads the value of `bitSize` bits (1 to 32) at `bitOffset` out of a report of `length`
// bytes; `numbered`: the report starts with its id byte, which the offset does not count.
// Sign-extends when `isSigned`. False, leaving *value alone, when a bit of the value lies
// beyond `length` bytes.
bool extractValue(const unsigned char* report, size_t length, bool numbered, uint32_t bitOffset,
                  uint32_t bitSize, bool isSigned, int32_t* value);

// Bytes of the largest input report a descriptor declares, its id byte included; 0 when
// the descriptor is malformed or declares no input. For the USB runtime's report reads.
uint32_t inputReportSize(const unsigned char* descriptor, size_t length);

}  // namespace hid

#endif
