/*
 * Maps touch positions between coordinate ranges, works out which raw range a controller reports
 * in, writes and reads the calibration text, and turns touches into input events. scale does the
 * per-axis mapping between two Range values, and screenAxes, knownRawRange and descriptorRange
 * each fill an Axes that a caller can use as either side of that mapping. formatCalibration and
 * parseCalibration are the two directions of one text format, and a parse replaces the caller's
 * Calibration only when the whole text is accepted. TouchEvents keeps only whether a touch is in
 * progress, so its calls must arrive in the order the touches happen.
 */
#include "tools/touchhost/Screen.h"

#include <linux/input.h>
#include <cmath>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <sstream>

#include "host/hid/HidDescriptor.h"

namespace touchhost {

// Maps v linearly so that from.min lands on to.min and from.max on to.max, then rounds half up and
// clamps. Example: v = 2047 from 0-4095 onto 0-799 gives 2047 * 799 / 4095 = 399.40, which rounds
// to 399; v = 5000 gives 975.6, which is clamped to 799.
int32_t scale(int32_t v, Range from, Range to)
{
    // An empty or inverted target range has no span to map onto, so every input gives to.min.
    if (to.max <= to.min)
        return to.min;
    double mapped = v;
    // Equal ranges, or a source range with no width (which would divide by zero), leave v as it
    // is, so only the rounding and clamping below apply.
    if (!(from == to) && from.max > from.min)
        mapped = to.min + (static_cast<double>(v) - from.min) *
                              (static_cast<double>(to.max) - to.min) /
                              (static_cast<double>(from.max) - from.min);
    // floor(x + 0.5) rounds halves upward: 2.5 becomes 3 and -2.5 becomes -2.
    mapped = floor(mapped + 0.5);
    // Clamping comes after rounding, so the result lies within `to` even when v lies outside
    // `from`.
    if (mapped < to.min)
        return to.min;
    if (mapped > to.max)
        return to.max;
    return static_cast<int32_t>(mapped);
}

Axes screenAxes(unsigned width, unsigned height)
{
    Axes a;
    // A zero width or height gives the one-value range 0-0 instead of letting width - 1 wrap
    // around to the largest unsigned value.
    a.x = {0, static_cast<int32_t>(width ? width - 1 : 0)};
    a.y = {0, static_cast<int32_t>(height ? height - 1 : 0)};
    return a;
}

bool knownRawRange(const std::string& plugin, unsigned width, unsigned height, Axes& axes)
{
    // The largest coordinate of each controller's frame format.
    static const std::map<std::string, int32_t> widths = {
        {"MicroTouchSX112POHandler", 4095},  // 12 bits
        {"MicroTouchSX112FOHandler", 4095},  {"MicroTouchSX112PFHandler", 4095},
        {"EZScreenTouchHandler", 4095},                                          // 6 + 6 bits
        {"ISTTouchHandler", 4095},                                               // 6 + 6 bits
        {"EZScreenV6TouchHandler", 2047},                                        // 4 + 7 bits
        {"ZorlanUSBAnalogTouch", 2047},                                          // 4 + 7 bits
        {"DynaProTouchHandler", 1023},                                           // 3 + 7 bits
        {"eGalaxTouchHandler_9600", 16383},                                      // 7 + 7 bits
        {"eGalaxTouchHandler_57600", 16383}, {"EyegonomicTouchHandler", 16383},  // 7 + 7 bits
        {"QVTR22TXTouchHandler", 16383},
    };
    // A plug-in found in the table gets the same maximum on both axes, whatever the configured
    // resolution.
    auto known = widths.find(plugin);
    if (known != widths.end()) {
        axes.x = {0, known->second};
        axes.y = {0, known->second};
        return true;
    }
    // For this plug-in the range is 0 to width and 0 to height, one more at the top than
    // screenAxes gives; without a configured resolution there is nothing to take it from, so the
    // result is false.
    if (plugin == "NextWindowTouchHandler" && width && height) {
        // Its positions are fractions of the configured resolution.
        axes.x = {0, static_cast<int32_t>(width)};
        axes.y = {0, static_cast<int32_t>(height)};
        return true;
    }
    // axes is written only when true is returned, so a caller can try another source next with
    // axes untouched.
    return false;
}

// Walks every Input item of the parsed descriptor and each of its `count` usages, taking for
// found.x the first usage equal to the first of the two constants and for found.y the first equal
// to the second, and skipping any field whose logical maximum is not above its minimum.
bool descriptorRange(const uint8_t* descriptor, size_t length, Axes& axes)
{
    hid::Descriptor d;
    // A null pointer or a descriptor that does not parse gives false with axes untouched.
    if (!descriptor || !d.parse(descriptor, length))
        return false;
    bool haveX = false, haveY = false;
    Axes found;
    for (const hid::ReportItem& item : d.items()) {
        if (item.kind != hid::ReportKind::Input)
            continue;
        for (uint32_t v = 0; v < item.count; ++v) {
            const uint32_t usage = item.usage(v);
            Range r{item.logicalMinimum, item.logicalMaximum};
            if (r.max <= r.min)
                continue;
            if (usage == 0x00010030 && !haveX) {
                found.x = r;
                haveX = true;
            } else if (usage == 0x00010031 && !haveY) {
                found.y = r;
                haveY = true;
            }
        }
    }
    // With only one axis found, the other keeps Range's default 0-65535; with neither found, axes
    // is left untouched.
    if (!haveX && !haveY)
        return false;
    axes = found;
    return true;
}

namespace {

// The shortest text that reads back as the same double.
std::string number(double v)
{
    // Tries 15, 16 and 17 significant digits in turn and keeps the first text that strtod reads
    // back as exactly v; if none does, the 17-digit text is what is returned.
    char text[40];
    for (int digits = 15; digits <= 17; ++digits) {
        snprintf(text, sizeof text, "%.*g", digits, v);
        if (strtod(text, nullptr) == v)
            break;
    }
    return text;
}

}  // namespace

// The header goes first because parseCalibration rejects any other first line, and the transform
// numbers go through number() so that parsing the text back gives the same doubles.
std::string formatCalibration(const Calibration& c)
{
    char line[256];
    std::string text = "touchhost-calibration 1\n";
    snprintf(line, sizeof line, "resolution %u %u\n", c.width, c.height);
    text += line;
    text += "transform";
    for (double v : c.transform)
        text += " " + number(v);
    text += "\n";
    for (int i = 0; i < 3; ++i) {
        snprintf(line, sizeof line, "point %d %d %d %d\n", c.screen[i].x, c.screen[i].y, c.raw[i].x,
                 c.raw[i].y);
        text += line;
    }
    return text;
}

// Fills a local Calibration and copies it into c only when the whole text passes, so on false c
// keeps what it had. Line numbers count every line, blank and comment lines included.
bool parseCalibration(const std::string& text, Calibration& c, std::string& error)
{
    Calibration parsed;
    std::istringstream lines(text);
    std::string line;
    int number = 0, points = 0;
    bool header = false, resolution = false, transform = false;
    // Each failure names the number of the line being read; after the loop, that is the number of
    // the last line.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Everything from the first '#' is dropped, so a line holding only a comment is skipped
        // like a blank one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        std::string rest;
        // The first line with any word must be the header, and every later line is dispatched on
        // its first word.
        if (!header) {
            int version = 0;
            if (key != "touchhost-calibration" || !(words >> version))
                return fail(
                    "not a touchhost calibration (it starts with "
                    "\"touchhost-calibration 1\")");
            if (version != 1)
                return fail("calibration format " + std::to_string(version) +
                            " is not known here (1 is)");
            header = true;
        } else if (key == "resolution") {
            long w = 0, h = 0;
            // Reading into long lets the range check catch a negative or oversized value before
            // the cast to unsigned.
            if (!(words >> w >> h) || w < 1 || h < 1 || w > 65535 || h > 65535)
                return fail("resolution needs WIDTH HEIGHT, 1 to 65535 each");
            parsed.width = static_cast<unsigned>(w);
            parsed.height = static_cast<unsigned>(h);
            resolution = true;
        } else if (key == "transform") {
            // Each of the six must read as a number and be finite, or the whole parse fails.
            for (double& v : parsed.transform)
                if (!(words >> v) || !std::isfinite(v))
                    return fail("transform needs six numbers");
            transform = true;
        } else if (key == "point") {
            // A fourth point line fails. Fewer than three are accepted, since only resolution and
            // transform are required after the loop.
            if (points == 3)
                return fail("more than three points");
            GfPoint& s = parsed.screen[points];
            GfPoint& r = parsed.raw[points];
            if (!(words >> s.x >> s.y >> r.x >> r.y))
                return fail("point needs SCREEN_X SCREEN_Y RAW_X RAW_Y");
            ++points;
        } else {
            return fail("unknown line '" + key + "'");
        }
        // Any word left after the expected fields fails, so 'resolution 800 480 60' is refused.
        if (words >> rest)
            return fail("unexpected '" + rest + "' at the end");
    }
    // A text of only blank or comment lines never sets header.
    if (!header)
        return fail("empty: not a touchhost calibration");
    // These two errors carry no line number, because they are about the text as a whole.
    if (!resolution || !transform) {
        error = std::string("no ") + (!resolution ? "resolution" : "transform") + " line";
        return false;
    }
    c = parsed;
    return true;
}

// Sends BTN_TOUCH 1 only when going from untouched to touched, and BTN_TOUCH 0 only when a touch
// ends, after its position; a SYN_REPORT closes each call. Example: down at (10,20), down at
// (12,22), up at (12,22) give BTN_TOUCH 1, X 10, Y 20, SYN; X 12, Y 22, SYN; X 12, Y 22, BTN_TOUCH
// 0, SYN.
void TouchEvents::report(bool down, const GfPoint& p)
{
    if (!down && !m_touching)
        return;
    if (down && !m_touching)
        m_writer.event(EV_KEY, BTN_TOUCH, 1);
    m_writer.event(EV_ABS, ABS_X, p.x);
    m_writer.event(EV_ABS, ABS_Y, p.y);
    if (!down)
        m_writer.event(EV_KEY, BTN_TOUCH, 0);
    m_writer.event(EV_SYN, SYN_REPORT, 0);
    // m_touching follows the last call, so a later up is ignored until a down starts a new touch.
    m_touching = down;
}

}  // namespace touchhost
