#ifndef CONTRACT_ZORLANUSBREPORTPARSER_H
#define CONTRACT_ZORLANUSBREPORTPARSER_H

// The host's HID report parser for USB plug-ins that read a few values out of their
// controller's input reports. A plug-in builds one over the touch interface's HID report
// descriptor, parses it once, aims query targets at usages, lets the parser locate each
// target's field (findValue) and reads the field's value out of every report
// (getUsageData):
//
//   boost::shared_ptr<ZorlanUSBReportParser> parser(
//       new ZorlanUSBReportParser(descriptor, length, false));
//   parser->parseReportDescriptor();
//   boost::shared_ptr<_target_info> x(new _target_info());
//   x->usagePage = 0x01;  // Generic Desktop
//   x->usage = 0x30;      // X
//   if (parser->findValue(x) && parser->getUsageData(x, report, reportLength))
//       ... x->value ...
//
// Reports follow the HID rules: values are packed LSB first; when the descriptor declares
// report ids every report starts with its id byte, and bit offsets count from the byte
// after it. A value is sign-extended when its field's logical minimum is negative.
// Only input reports are searched.
//
// The parser keeps its own copy of the descriptor. A descriptor the host cannot make sense
// of (truncated or contradictory items, reports beyond 4096 bytes, values wider than 32
// bits, collections nested more than 32 deep) is refused whole: nothing is found in it.
// findValue and getUsageData change only the target they are given, so several threads
// may query one parser at once with targets of their own.

#include <stdint.h>

#include <memory>

#include <boost/shared_ptr.hpp>

#include "contract/Visibility.h"

// Where findValue found a target's value inside a report.
struct _target_location {
    enum {
        FOUND = 0x10000,   // set by a successful findValue; getUsageData needs it
        SIGNED = 0x20000,  // the value is sign-extended (logical minimum below 0)
    };
    uint32_t bitOffset = 0;  // first bit, LSB first, after the report-id byte if there is one
    uint16_t bitSize = 0;    // 1 to 32
    uint8_t reportId = 0;    // the report the value travels in; 0 when reports carry no id
    uint8_t reserved = 0;
    // Low 16 bits: the data bits of the Input item that declares the value (0x01 constant,
    // 0x02 variable, 0x04 relative, ...); FOUND and SIGNED above them.
    uint32_t flags = 0;
};

// A query: the caller sets usagePage, usage and (for descriptors with report ids)
// reportId; findValue fills location, getUsageData fills value. A new target is all zero.
struct _target_info {
    int32_t usage = 0;      // usage id within the page (a value above 0xFFFF is a full
                            // 32-bit usage, page in the high half, and usagePage is unused)
    int32_t usagePage = 0;  // 0x01 Generic Desktop, 0x09 Button, 0x0D Digitizer, ...
    _target_location location;
    int32_t reportId = 0;
    int32_t value = 0;
};

class TP_FRAMEWORK ZorlanUSBReportParser {
public:
    // Copies `length` bytes of report descriptor. `logItems`: parseReportDescriptor logs
    // every input value it finds (category input, level 0); handlers pass false.
    ZorlanUSBReportParser(unsigned char* descriptor, unsigned int length, bool logItems);
    ~ZorlanUSBReportParser();
    ZorlanUSBReportParser(const ZorlanUSBReportParser&) = delete;
    ZorlanUSBReportParser& operator=(const ZorlanUSBReportParser&) = delete;

    // Walks the descriptor. False when it is empty or malformed; nothing is found then.
    bool parseReportDescriptor();

    // Number of distinct report ids the descriptor declares; 0: reports carry no id byte.
    int numReportIds() const;

    // Looks for the first input value, in descriptor order, with the target's usage page and
    // usage and, when the descriptor declares report ids, in report target->reportId. A
    // target whose reportId is 0 matches any report; findValue then sets target->reportId
    // to the report it found the value in (ids start at 1, so 0 is never a report of such a
    // descriptor). True, with target->location filled, when found; false, with
    // target->location cleared, otherwise (also for an empty target pointer).
    bool findValue(boost::shared_ptr<_target_info>& target) const;

    // Reads the located value out of `report` into target->value. `report` must hold the
    // whole report as the descriptor declares it (for a report with ids: the id byte and
    // the report's size for that id); prefer the form with the length, which reads nothing
    // beyond what was received. False, leaving target->value alone, when findValue has not
    // located the target, when the descriptor declares report ids and report[0] is not the
    // located report's id, or when the value lies beyond the report.
    bool getUsageData(boost::shared_ptr<_target_info>& target, unsigned char const* report) const;
    bool getUsageData(boost::shared_ptr<_target_info>& target, unsigned char const* report,
                      unsigned int length) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

#endif
