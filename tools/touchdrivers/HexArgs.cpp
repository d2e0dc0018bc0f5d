/*
 * Turns command-line text into binary values. parseUsbIds splits "VID:PID" at the first colon and
 * reads each side as 1 to 4 hex digits. parseHexBytes reads a string of exactly two hex digits per
 * byte into a buffer. Both use hexDigit, accept either letter case and return false on any bad
 * character or length.
 */
#include "tools/touchdrivers/HexArgs.h"

#include <string.h>

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses [begin, end) as 1 to 4 hex digits.
bool parseHex16(const char* begin, const char* end, unsigned short* value)
{
    // n counts characters. Refusing an empty side (as in "0eef:") or more than 4 digits here keeps
    // v within 0xFFFF, so the cast below loses nothing.
    const ptrdiff_t n = end - begin;
    if (n < 1 || n > 4)
        return false;
    unsigned v = 0;
    for (const char* p = begin; p != end; ++p) {
        const int d = hexDigit(*p);
        if (d < 0)
            return false;
        v = v << 4 | static_cast<unsigned>(d);
    }
    *value = static_cast<unsigned short>(v);
    return true;
}
}  // namespace

bool parseUsbIds(const char* text, unsigned short* vendor, unsigned short* product)
{
    if (!text)
        return false;
    const char* colon = strchr(text, ':');
    if (!colon)
        return false;
    // The product side runs from the first colon to the end of the string, so a second colon
    // counts as a bad digit there. When only the product side fails, vendor has already been
    // written.
    return parseHex16(text, colon, vendor) && parseHex16(colon + 1, colon + strlen(colon), product);
}

bool parseHexBytes(const char* text, unsigned char* out, size_t size)
{
    // The length must be exactly 2 * size (size 9 needs 18 characters), so the loop never reads
    // past the terminator.
    if (!text || strlen(text) != 2 * size)
        return false;
    for (size_t i = 0; i < size; ++i) {
        const int hi = hexDigit(text[2 * i]);
        const int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // For example, "EF" gives hi 14 and lo 15, so the byte is 0xEF. A bad digit later on
        // leaves the earlier bytes of out already written.
        out[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
}
