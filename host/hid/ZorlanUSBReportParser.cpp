/*
 * Wraps hid::Descriptor for a caller that looks up one usage at a time and reads its value from
 * input reports. The constructor copies the descriptor bytes into a privately held State, and
 * parseReportDescriptor parses them, logging a failure and, on request, every input value.
 * findValue searches the input items for a usage and stores its bit location in the target.
 * getUsageData then reads that location from a report. Until findValue succeeds for a target,
 * getUsageData returns false for it.
 */
#include "contract/ZorlanUSBReportParser.h"

#include <vector>

#include "host/hid/HidDescriptor.h"
#include "util/Logger.h"

// The descriptor is held as a copy, so the buffer given to the constructor is no longer read after
// construction.
struct ZorlanUSBReportParser::State {
    std::vector<unsigned char> descriptor;
    hid::Descriptor parsed;
    bool logItems = false;
};

ZorlanUSBReportParser::ZorlanUSBReportParser(unsigned char* descriptor, unsigned int length,
                                             bool logItems)
    : m_state(new State)
{
    // A null pointer or zero length leaves the stored descriptor empty, and the later parse
    // receives zero bytes.
    if (descriptor && length > 0)
        m_state->descriptor.assign(descriptor, descriptor + length);
    m_state->logItems = logItems;
}

ZorlanUSBReportParser::~ZorlanUSBReportParser() = default;

bool ZorlanUSBReportParser::parseReportDescriptor()
{
    const std::vector<unsigned char>& bytes = m_state->descriptor;
    if (!m_state->parsed.parse(bytes.data(), bytes.size())) {
        // The failure is logged with the descriptor size before false is returned; parsed keeps
        // whatever parse left in it.
        Logger::Instance()->DiagnosticString(oidInput, 2,
                                             "HID report descriptor of %u bytes not understood",
                                             static_cast<unsigned>(bytes.size()));
        return false;
    }
    if (m_state->logItems) {
        // Logging covers only input items and writes one line per value, so an item with count 6
        // gives six lines.
        for (const hid::ReportItem& item : m_state->parsed.items()) {
            if (item.kind != hid::ReportKind::Input)
                continue;
            for (uint32_t i = 0; i < item.count; ++i)
                Logger::Instance()->DiagnosticString(
                    oidInput, 0, "HID input report %u: usage %08x, %u bits at bit %u",
                    item.reportId, item.usage(i), item.bitSize, item.valueOffset(i));
        }
    }
    return true;
}

int ZorlanUSBReportParser::numReportIds() const
{
    return static_cast<int>(m_state->parsed.reportIds().size());
}

bool ZorlanUSBReportParser::findValue(boost::shared_ptr<_target_info>& target) const
{
    if (!target)
        return false;
    // The location is reset first, so a failed search leaves no FOUND flag from an earlier call.
    target->location = _target_location();
    const uint32_t usage = static_cast<uint32_t>(target->usage);
    // A usage above 0xFFFF already carries its page in the high 16 bits; otherwise usagePage is
    // shifted in, so page 0x0D with usage 0x30 gives 0x000D0030.
    const uint32_t wanted =
        usage > 0xFFFF ? usage : static_cast<uint32_t>(target->usagePage) << 16 | usage;
    const bool numbered = m_state->parsed.numbered();
    // A report ID of 0 in the target, or a descriptor without report IDs, lets items of every
    // report match.
    const bool anyReport = !numbered || target->reportId == 0;

    for (const hid::ReportItem& item : m_state->parsed.items()) {
        if (item.kind != hid::ReportKind::Input)
            continue;
        if (!anyReport && item.reportId != target->reportId)
            continue;
        // Value i takes usage i; the values past the usage list all take the last usage.
        for (uint32_t i = 0; i < item.usages.size(); ++i) {
            if (item.usages[i] != wanted)
                continue;
            // The first matching item in descriptor order wins; later items with the same usage
            // are never seen.
            _target_location& where = target->location;
            where.bitOffset = item.valueOffset(i);
            where.bitSize = static_cast<uint16_t>(item.bitSize);
            where.reportId = item.reportId;
            where.flags = item.flags | _target_location::FOUND |
                          (item.isSigned() ? _target_location::SIGNED : 0);
            // On a numbered descriptor the target learns the report that holds the usage, which
            // matters when it asked with report ID 0.
            if (numbered)
                target->reportId = item.reportId;
            return true;
        }
    }
    return false;
}

bool ZorlanUSBReportParser::getUsageData(boost::shared_ptr<_target_info>& target,
                                         unsigned char const* report) const
{
    // This overload needs a location that findValue has already found, because the report length
    // comes from that location's report ID.
    if (!target || !(target->location.flags & _target_location::FOUND))
        return false;
    // Without a length, read no further than the report the descriptor declares.
    const uint32_t declared =
        m_state->parsed.reportBytes(hid::ReportKind::Input, target->location.reportId);
    return getUsageData(target, report, declared);
}

bool ZorlanUSBReportParser::getUsageData(boost::shared_ptr<_target_info>& target,
                                         unsigned char const* report, unsigned int length) const
{
    if (!target || !report || length == 0)
        return false;
    const _target_location& where = target->location;
    if (!(where.flags & _target_location::FOUND))
        return false;
    const bool numbered = m_state->parsed.numbered();
    // On a numbered descriptor byte 0 must be the found report's ID; otherwise false is returned
    // and target->value is left as it was.
    if (numbered && report[0] != where.reportId)
        return false;
    // The SIGNED flag set by findValue selects a signed read, and the result of extractValue is
    // the result of the call.
    return hid::extractValue(report, length, numbered, where.bitOffset, where.bitSize,
                             (where.flags & _target_location::SIGNED) != 0, &target->value);
}
