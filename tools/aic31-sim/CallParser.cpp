/*
 * Parses one command-line call of the form name(arg,...) into a name, numeric arguments and each
 * argument's text. The text is trimmed of spaces and tabs, must end with ')' and is split at its
 * first '('. The name must be an identifier. The inside is split at commas, and each trimmed piece
 * must be a decimal or 0x number that fits in 32 bits, signed or unsigned. echo rebuilds the call
 * from the trimmed argument text, dropping spaces but keeping each number as written.
 */
#include "tools/aic31-sim/CallParser.h"

#include <cctype>
#include <climits>

namespace aic31 {
namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// Only spaces and tabs are trimmed; an all-blank string becomes empty.
std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Takes an optional minus, then an optional 0x or 0X prefix, then digits. A leading zero stays
// decimal, so 010 is 10. The magnitude may reach UINT_MAX; a negative may reach -2147483648. For
// example, 4294967295 is accepted and -2147483649 refused.
bool parseNumber(const std::string& text, long long& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int base = 10;
    // The prefix counts only with a digit after it: "0x" alone is read as decimal and fails at
    // 'x'.
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Checked after every digit, so v never exceeds UINT_MAX * 16 + 15 and cannot overflow.
        if (v > UINT_MAX)
            return false;
    }
    if (negative && v > static_cast<unsigned long long>(INT_MAX) + 1)
        return false;
    value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

}  // namespace

std::string ParsedCall::echo() const
{
    std::string s = name + "(";
    for (size_t i = 0; i < argText.size(); ++i)
        s += (i ? "," : "") + argText[i];
    return s + ")";
}

// call is reset first, so a failure leaves no partial name or arguments. "f(1)(2)" splits at the
// first '(' and fails on the argument "1)(2"; "f()" gives no arguments; in "f(1,)" the empty last
// piece fails parseNumber.
bool parseCall(const std::string& text, ParsedCall& call, std::string& error)
{
    call = ParsedCall();
    std::string t = trim(text);
    size_t open = t.find('(');
    if (open == std::string::npos || t.empty() || t.back() != ')') {
        error = "expected name(arg,...)";
        return false;
    }
    call.name = trim(t.substr(0, open));
    if (call.name.empty() || !isNameStart(call.name[0])) {
        error = "missing function name";
        return false;
    }
    for (char c : call.name) {
        if (!isNameChar(c)) {
            error = "bad function name";
            return false;
        }
    }
    // The text between the first '(' and the final ')'.
    std::string inner = t.substr(open + 1, t.size() - open - 2);
    if (trim(inner).empty())
        return true;
    size_t pos = 0;
    for (;;) {
        size_t comma = inner.find(',', pos);
        std::string arg =
            trim(inner.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        long long value = 0;
        if (!parseNumber(arg, value)) {
            error = "bad argument '" + arg + "' (decimal or 0x-hex, 32 bits)";
            return false;
        }
        call.args.push_back(value);
        call.argText.push_back(arg);
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return true;
}

}  // namespace aic31
