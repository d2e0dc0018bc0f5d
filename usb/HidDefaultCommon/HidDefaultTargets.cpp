/*
 * Wraps ZorlanUSBReportParser with three query targets for X, Y and touch. Until prepare() runs,
 * every value reads as 0. prepare() builds a fresh parser and fresh targets and resolves the
 * button. touchValue() and position() then re-aim the targets at each report's own id before
 * reading. clear() drops the parser, which makes prepared() false again.
 */
#include "usb/HidDefaultCommon/HidDefaultTargets.h"

#include "util/Logger.h"

namespace hid_default {

void Targets::aim(Target& t, int32_t page, int32_t usage)
{
    // Only page and usage change here; the report id and any location already found stay until
    // findValue() runs again.
    t->usagePage = page;
    t->usage = usage;
}

bool Targets::prepare(const unsigned char* descriptor, uint32_t length)
{
    m_x.reset(new _target_info());
    m_y.reset(new _target_info());
    m_touch.reset(new _target_info());
    // The parser keeps a copy of the descriptor; it only reads the bytes it is given.
    m_parser.reset(
        new ZorlanUSBReportParser(const_cast<unsigned char*>(descriptor), length, false));
    m_parser->parseReportDescriptor();

    aim(m_x, kPageGenericDesktop, kUsageX);
    aim(m_y, kPageGenericDesktop, kUsageY);
    aim(m_touch, kPageButton, kUsageButton1);
    // The results are ignored: a coordinate the descriptor lacks reads as 0 later instead of
    // failing the binding.
    m_parser->findValue(m_x);
    m_parser->findValue(m_y);
    if (m_parser->findValue(m_touch))
        return true;
    aim(m_touch, kPageButton, kUsageButton0);
    if (m_parser->findValue(m_touch))
        return true;
    Logger::Instance()->DiagnosticString(oidInput, 3, "Unable to find button for device!");
    return false;
}

void Targets::clear()
{
    m_parser.reset();
    m_x.reset();
    m_y.reset();
    m_touch.reset();
}

void Targets::aimAt(const unsigned char* report, size_t length)
{
    if (!numbered() || !report || length == 0)
        return;
    // The first byte is the report id: a report starting 0x02 aims all three targets at id 2
    // before they are resolved again.
    const int32_t id = report[0];
    for (Target* t : {&m_x, &m_y, &m_touch})
        (*t)->reportId = id;
    aim(m_x, kPageGenericDesktop, kUsageX);
    aim(m_y, kPageGenericDesktop, kUsageY);
    aim(m_touch, kPageButton, kUsageButton1);
    m_parser->findValue(m_x);
    m_parser->findValue(m_y);
}

int32_t Targets::valueOf(Target& t, const unsigned char* report, size_t length) const
{
    if (!report || length == 0)
        return 0;
    // A null or empty report, or a failed lookup, reads as 0.
    return m_parser->getUsageData(t, report, static_cast<unsigned int>(length)) ? t->value : 0;
}

int Targets::touchValue(const unsigned char* report, size_t length)
{
    if (!prepared())
        return 0;
    // The decision comes before the position of the same report, so it aims at the report
    // itself rather than deciding on the id of the report before.
    aimAt(report, length);
    if (!m_parser->findValue(m_touch)) {
        aim(m_touch, kPageButton, kUsageButton0);
        if (!m_parser->findValue(m_touch)) {
            aim(m_touch, kPageDigitizer, kUsageTipSwitch);
            m_parser->findValue(m_touch);
        }
    }
    // Only the low byte counts: a value of 0x1FF decides as 0xFF.
    return valueOf(m_touch, report, length) & 0xFF;
}

GfPoint Targets::position(const unsigned char* report, size_t length)
{
    if (!prepared())
        return GfPoint();
    aimAt(report, length);
    return GfPoint(valueOf(m_x, report, length), valueOf(m_y, report, length));
}

}  // namespace hid_default
