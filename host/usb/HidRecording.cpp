/*
 * Parses hid-recorder style text into a HidRecording: parseHidRecording walks the lines, follows
 * the current device from D: lines and, for device 0 only, takes the ids from I:, the report
 * descriptor from R: and one RecordedReport from each E:, with hexValue, byteList and timestamp as
 * strict token checks. A malformed kept line ends parsing with "line N: ..." in *error.
 * readHidRecording loads a file, parses it and turns that prefix into "path:N: ...".
 */
#include "host/usb/HidRecording.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace host {
namespace usb {

namespace {

// A hex number of at most `maxDigits` digits.
bool hexValue(const std::string& token, size_t maxDigits, unsigned long& value)
{
    // The digit bound keeps stoul in range: with maxDigits 4 the largest value is 0xffff. "ff"
    // yields 255, and "12345" with maxDigits 4 is refused.
    if (token.empty() || token.size() > maxDigits)
        return false;
    for (char c : token)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    value = std::stoul(token, nullptr, 16);
    return true;
}

// "<count> <count hex bytes>", nothing more.
bool byteList(std::istringstream& in, std::vector<uint8_t>& bytes, std::string& why)
{
    std::string token;
    unsigned long count = 0;
    // At most five decimal digits, so stoul cannot overflow and the count is at most 99999; a sign
    // or a hex letter is refused.
    if (!(in >> token) || token.size() > 5 ||
        token.find_first_not_of("0123456789") != std::string::npos) {
        why = "expected a byte count";
        return false;
    }
    count = std::stoul(token);
    // Cleared first, so a repeated R: line replaces the earlier descriptor instead of appending to
    // it.
    bytes.clear();
    // Every remaining token on the line must be a byte. "3 05 01 09" gives {0x05, 0x01, 0x09}; "3
    // 05 01" fails with "announces 3 bytes but holds 2".
    while (in >> token) {
        unsigned long b = 0;
        if (!hexValue(token, 2, b)) {
            why = "'" + token + "' is not a hex byte";
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(b));
    }
    if (bytes.size() != count) {
        why = "announces " + std::to_string(count) + " bytes but holds " +
              std::to_string(bytes.size());
        return false;
    }
    return true;
}

// "<seconds>.<micros>"
bool timestamp(const std::string& token, uint64_t& microseconds)
{
    const size_t dot = token.find('.');
    // "12.000345" has its dot at 2 and six fraction digits, so it gives 12000345 microseconds. At
    // most 12 second digits keep seconds * 1000000 below 2^64; "12.5" fails for its short
    // fraction.
    if (dot == std::string::npos || dot == 0 || dot > 12 || token.size() - dot - 1 != 6)
        return false;
    for (size_t i = 0; i < token.size(); ++i)
        if (i != dot && !isdigit(static_cast<unsigned char>(token[i])))
            return false;
    microseconds =
        std::stoull(token.substr(0, dot)) * 1000000ULL + std::stoull(token.substr(dot + 1));
    return true;
}

}  // namespace

bool parseHidRecording(const std::string& text, HidRecording& recording, std::string* error)
{
    // Reset before parsing, so on failure the recording holds whatever the lines before the bad
    // one filled in.
    recording = HidRecording();
    bool haveIds = false, haveDescriptor = false;
    unsigned long device = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Lines without an "X:" prefix are skipped without error, but number still counts them, so
        // errors name the text's real line.
        if (line.size() < 2 || line[1] != ':')
            continue;
        const char kind = line[0];
        std::istringstream in(line.substr(2));
        std::string why;
        if (kind == 'D') {
            std::string token;
            if (!(in >> token) || token.find_first_not_of("0123456789") != std::string::npos ||
                token.size() > 3)
                return fail("expected 'D: <device index>'");
            // The index holds for all following lines until the next D:; lines before any D:
            // belong to device 0.
            device = std::stoul(token);
            continue;
        }
        if (device != 0 || (kind != 'I' && kind != 'R' && kind != 'E'))
            continue;
        if (kind == 'I') {
            std::string bus, vendor, product, extra;
            unsigned long b = 0, v = 0, p = 0;
            // Exactly three hex tokens; a fourth makes the line fail. A repeated I: overwrites the
            // earlier ids.
            if (!(in >> bus >> vendor >> product) || (in >> extra) || !hexValue(bus, 4, b) ||
                !hexValue(vendor, 4, v) || !hexValue(product, 4, p))
                return fail("expected 'I: <bus> <vendor> <product>' in hex");
            recording.bus = static_cast<unsigned>(b);
            recording.vendor = static_cast<uint16_t>(v);
            recording.product = static_cast<uint16_t>(p);
            haveIds = true;
        } else if (kind == 'R') {
            if (!byteList(in, recording.descriptor, why))
                return fail("report descriptor: " + why);
            haveDescriptor = true;
        } else {
            std::string when;
            RecordedReport report;
            if (!(in >> when) || !timestamp(when, report.microseconds))
                return fail("expected 'E: <seconds>.<microseconds> <length> <bytes...>'");
            if (!byteList(in, report.bytes, why))
                return fail("report: " + why);
            // An E: line announcing 0 bytes passes byteList but is refused here.
            if (report.bytes.empty())
                return fail("report: no bytes");
            recording.reports.push_back(report);
        }
    }
    // Checked only after all lines, so I: and R: may come in any order, even after E: lines.
    if (!haveIds || !haveDescriptor) {
        // A fault of the whole recording, not of one line.
        if (error)
            *error = haveIds ? "no 'R:' line (report descriptor)" : "no 'I:' line (device ids)";
        return false;
    }
    return true;
}

bool readHidRecording(const std::string& path, HidRecording& recording, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = path + ": cannot read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (parseHidRecording(text.str(), recording, error))
        return true;
    if (error) {
        const std::string line = "line ";
        *error = error->compare(0, line.size(), line) == 0
                     ? path + ":" + error->substr(line.size())  // "line N: ..." -> "path:N: ..."
                     : path + ": " + *error;
    }
    return false;
}

}  // namespace usb
}  // namespace host
