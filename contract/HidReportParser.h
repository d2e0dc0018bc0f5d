#ifndef CONTRACT_HIDREPORTPARSER_H
#define CONTRACT_HIDREPORTPARSER_H

// The host's general HID report parser: every value a report descriptor declares becomes
// a Field, every collection a Collection listing what it holds, and each input report the
// plug-in hands it refreshes the values of that report's fields.
//
//   HidReport::ReportParser parser;
//   parser.parseReportDescriptor(descriptor, length);
//   for (const HidReport::Collection& c : parser.collections())   // descriptor order
//       if (c.usage == 0x000D000E)                                 // Device Configuration
//           for (const HidReport::CollectionEntry& e : c.entries)  // ascending key
//               ...e.usage, e.reportId...
//   std::vector<HidReport::Field*> fields = parser.parseInputReport(report, length);
//   ...learn the fields wanted, keep their pointers in a list...
//   parser.parseInputReport(nextReport, nextLength, list);  // refreshes their values
//
// Usages are full 32-bit usages, page in the high half: 0x00010030 is Generic Desktop X,
// 0x000D0042 Digitizer Tip Switch. Values are packed LSB first; when the descriptor
// declares report ids every report starts with its id byte, and bit offsets count from the
// byte after it. A value is sign-extended when its logical minimum is negative.
//
// A descriptor the host cannot make sense of (truncated or contradictory items, reports
// beyond 4096 bytes, values wider than 32 bits, collections nested more than 32 deep) is
// refused whole: the parser then holds no field and no collection.

#include <stdint.h>

#include <vector>

#include "contract/Visibility.h"

namespace HidReport {

enum ReportType { INPUT_REPORT = 0, OUTPUT_REPORT = 1, FEATURE_REPORT = 2 };

// One value of a report.
struct Field {
    uint32_t usage = 0;    // full usage: page << 16 | usage id
    int32_t reportId = 0;  // 0 when the descriptor declares no report ids
    uint8_t type = INPUT_REPORT;
    bool isSigned = false;   // logical minimum below 0: the value is sign-extended
    uint16_t flags = 0;      // data bits of the declaring item (0x01 constant, 0x02 variable,
                             // 0x04 relative, ...)
    uint32_t bitOffset = 0;  // first bit, LSB first, after the report-id byte if any
    uint32_t bitSize = 0;    // 1 to 32
    int32_t logicalMinimum = 0;
    int32_t logicalMaximum = 0;
    int32_t physicalMinimum = 0;
    int32_t physicalMaximum = 0;
    int32_t collection = -1;  // innermost collection (index in collections()), -1 none
    int32_t value = 0;        // as last read by parseInputReport; 0 before
};

// Something a collection holds directly: one of its fields, or a collection nested in it.
struct CollectionEntry {
    uint32_t usage = 0;       // the field's usage, or the nested collection's
    int32_t reportId = 0;     // report of the field; for a nested collection, the report of
                              // its first field (features included)
    int32_t field = -1;       // index in fields() when the entry is a field, else -1
    int32_t collection = -1;  // index in collections() when it is a collection, else -1
};

struct Collection {
    uint32_t usage = 0;   // full usage; 0 when the descriptor gives the collection none
    uint8_t type = 0;     // 0 physical, 1 application, 2 logical, ...
    int32_t parent = -1;  // index in collections() of the collection around it, -1 none
    // What the collection holds directly, keyed by position: ascending key is descriptor
    // order.
    std::vector<CollectionEntry> entries;
};

class TP_FRAMEWORK ReportParser {
public:
    ReportParser();
    ~ReportParser();

    // Walks `length` bytes of report descriptor and builds its fields and collections,
    // dropping what an earlier call built (and so invalidating pointers to its fields).
    // False when the descriptor is empty or malformed; the parser then holds nothing.
    bool parseReportDescriptor(const unsigned char* descriptor, unsigned int length);

    // Number of distinct report ids the descriptor declares; 0: reports carry no id byte.
    int numReportIds() const { return m_numReportIds; }

    // Every field, input, output and feature, in descriptor order; and every collection,
    // in the order they open (a collection comes before those nested in it).
    const std::vector<Field>& fields() const { return m_fields; }
    const std::vector<Collection>& collections() const { return m_collections; }

    // Reads the input report of `length` bytes: refreshes the value of each input field of
    // that report (the one its first byte names when reports carry ids) and returns them in
    // descriptor order. Fields that lie beyond `length` bytes are left out and keep their
    // values. Pointers stay valid until the next parseReportDescriptor or destruction.
    std::vector<Field*> parseInputReport(const unsigned char* report, unsigned int length);

    // Refreshes, out of the input report of `length` bytes, the fields in `fields` that
    // belong to that report; the others (other reports, beyond `length`, null) keep their
    // values. Returns the number refreshed.
    unsigned int parseInputReport(const unsigned char* report, unsigned int length,
                                  const std::vector<Field*>& fields);

private:
    bool refresh(Field& field, const unsigned char* report, unsigned int length) const;

    std::vector<Field> m_fields;
    std::vector<Collection> m_collections;
    int m_numReportIds = 0;
};

}  // namespace HidReport

#endif
