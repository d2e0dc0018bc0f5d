#pragma once
// The three query targets of the HID default handlers that read their controller's reports
// through ZorlanUSBReportParser: the X, the Y and the touch field of the touch interface's
// report descriptor.
//
//   target   first choice                second choice          last choice
//   X        Generic Desktop X (01:30)   -                      -
//   Y        Generic Desktop Y (01:31)   -                      -
//   touch    Button 1 (09:01)            Button 0 (09:00)       Digitizer Tip Switch (0D:42),
//                                                               tried by the touch decision only
//
// Binding needs a button somewhere in the descriptor; a report that holds none (a finger
// report of a device whose buttons travel in its mouse report) is decided on its tip switch.
// When reports carry ids, every report is decoded with the targets aimed at its own id.
//
// Every read is bounded by the length of the report at hand: a report shorter than a field's
// location, or a field the descriptor places beyond the report, reads as 0.
//
//   hid_default::Targets targets;
//   if (!targets.prepare(descriptor, length)) ...               // no button: binding fails
//   int v = targets.touchValue(m_packet, m_readLen);           // the touch decision's value
//   GfPoint p = targets.position(m_packet, m_readLen);

#include <stddef.h>
#include <stdint.h>

#include <boost/shared_ptr.hpp>

#include "contract/GfPoint.h"
#include "contract/ZorlanUSBReportParser.h"

namespace hid_default {

enum : int32_t {
    kPageGenericDesktop = 0x01,
    kPageButton = 0x09,
    kPageDigitizer = 0x0D,
    kUsageX = 0x30,
    kUsageY = 0x31,
    kUsageButton1 = 0x01,
    kUsageButton0 = 0x00,
    kUsageTipSwitch = 0x42,
};

class Targets {
public:
    // Builds the parser over the report descriptor and aims the three targets at their first
    // choices (then the touch target at Button 0 when there is no Button 1). False, with
    // "Unable to find button for device!" logged, when the descriptor declares neither button;
    // the parser and targets stay built, as the decoding finds nothing in a report without one.
    bool prepare(const unsigned char* descriptor, uint32_t length);

    // Back to nothing prepared: every value reads as 0.
    void clear();

    // True once prepare() ran.
    bool prepared() const { return m_parser.get() != nullptr; }
    bool numbered() const { return m_parser && m_parser->numReportIds() != 0; }

    // The touch decision's value: the touch target aimed at the report (reports with ids) and
    // resolved (Button 1, Button 0, Tip Switch), then the low byte of its value in the report;
    // 0 when the report holds none of them.
    int touchValue(const unsigned char* report, size_t length);

    // (X, Y) out of the report, the targets aimed at its id first; 0 for a coordinate the
    // report does not hold.
    GfPoint position(const unsigned char* report, size_t length);

    // For tests and diagnostics: where the targets point now.
    const _target_info* x() const { return m_x.get(); }
    const _target_info* y() const { return m_y.get(); }
    const _target_info* touch() const { return m_touch.get(); }

private:
    typedef boost::shared_ptr<_target_info> Target;

    // Reports with ids: all three targets at their first choices in the report's id.
    void aimAt(const unsigned char* report, size_t length);
    static void aim(Target& t, int32_t page, int32_t usage);
    int32_t valueOf(Target& t, const unsigned char* report, size_t length) const;

    boost::shared_ptr<ZorlanUSBReportParser> m_parser;
    Target m_x;
    Target m_y;
    Target m_touch;
};

}  // namespace hid_default
