/*
 * Keeps a NUL-terminated copy of text in memory from CHeap, with a null pointer standing for the
 * empty string. Every copy allocates its own buffer, and assignment builds the copy before
 * swapping it in.
 */
#include "contract/GfString.h"

#include <string.h>

#include <new>
#include <utility>

#include "contract/CHeap.h"

namespace {
const char kEmpty[] = "";
}

void GfString::assign(const char* text, unsigned int length)
{
    // One byte more than the length holds the terminator, so "abc" takes 4 bytes. A null block
    // throws bad_alloc.
    char* copy = static_cast<char*>(CHeap::Instance()->New(length + 1, 0));
    if (!copy)
        throw std::bad_alloc();
    memcpy(copy, text, length);
    copy[length] = '\0';
    m_text = copy;
    m_length = length;
}

GfString::GfString() : m_text(nullptr), m_length(0) {}

GfString::GfString(const char* text) : m_text(nullptr), m_length(0)
{
    // Null or empty input allocates nothing, so c_str() serves kEmpty.
    if (text && *text)
        assign(text, static_cast<unsigned int>(strlen(text)));
}

GfString::GfString(const GfString& other) : m_text(nullptr), m_length(0)
{
    if (other.m_text)
        assign(other.m_text, other.m_length);
}

GfString& GfString::operator=(const GfString& other)
{
    if (this != &other) {
        GfString copy(other);  // copy first: a failed copy leaves this text as it was
        // After the swap, `copy` holds the old text, and its destructor frees it.
        std::swap(m_text, copy.m_text);
        std::swap(m_length, copy.m_length);
    }
    return *this;
}

GfString::~GfString() { CHeap::Instance()->Delete(m_text); }

const char* GfString::c_str() const { return m_text ? m_text : kEmpty; }

unsigned int GfString::length() const { return m_length; }

bool GfString::operator==(const char* text) const
{
    // A null argument compares as "", so a default GfString equals nullptr.
    return strcmp(c_str(), text ? text : kEmpty) == 0;
}
