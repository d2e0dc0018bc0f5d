/*
 * Reads the whole file, checks its ELF identification and hands the bytes to parse with the 32- or
 * 64-bit struct layout that the class byte picks. parse reads the section headers. For each
 * dynamic or dynamic-symbol section, it looks up names in the string table that the section's
 * sh_link points at: NEEDED names from the first kind, and defined global or weak symbols of
 * default or protected visibility from the second. Every read goes through Image, which checks
 * bounds, so a truncated or corrupt file gives false or a skipped entry rather than a read past
 * the buffer.
 */
#include "tools/touchhost/tests/ElfDynamic.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>

namespace elfcheck {

namespace {

// Bundles one ELF class's four struct types, so parse is written once and instantiated for both
// widths.
template <class Ehdr, class Shdr, class Dyn, class Sym>
struct Layout {
    using EhdrT = Ehdr;
    using ShdrT = Shdr;
    using DynT = Dyn;
    using SymT = Sym;
};
using Elf32 = Layout<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn, Elf32_Sym>;
using Elf64 = Layout<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn, Elf64_Sym>;

class Image {
public:
    explicit Image(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}

    template <class T>
    bool at(std::size_t offset, T& out) const
    {
        // Tested as offset > size and then size - offset, so offset + sizeof(T) is never formed
        // and cannot wrap: with 100 bytes, offset 98 and a 4-byte T, 2 < 4 gives false.
        if (offset > m_bytes.size() || m_bytes.size() - offset < sizeof(T))
            return false;
        // Copied rather than cast, so fields at unaligned offsets read correctly, in the machine's
        // byte order.
        std::memcpy(&out, m_bytes.data() + offset, sizeof(T));
        return true;
    }

    // A NUL-terminated string inside [table, table + size).
    bool string(std::size_t table, std::size_t size, std::size_t index, std::string& out) const
    {
        if (index >= size || table > m_bytes.size() || m_bytes.size() - table < size)
            return false;
        const char* begin = m_bytes.data() + table + index;
        // The search covers only size - index bytes, so a string whose NUL is not inside the table
        // fails: for a table of size 10, index 7 searches 3 bytes.
        const void* end = std::memchr(begin, '\0', size - index);
        if (!end)
            return false;
        out.assign(begin, static_cast<const char*>(end));
        return true;
    }

    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<char> m_bytes;
};

template <class L>
bool parse(const Image& image, DynamicInfo& info, std::string& error)
{
    typename L::EhdrT eh;
    // A header entry size other than the struct's would misplace every entry after the first, so
    // it is refused along with any file type other than ET_DYN.
    if (!image.at(0, eh) || eh.e_type != ET_DYN || eh.e_shentsize != sizeof(typename L::ShdrT)) {
        error = "not a shared object";
        return false;
    }
    std::vector<typename L::ShdrT> sections(eh.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (!image.at(eh.e_shoff + i * sizeof(typename L::ShdrT), sections[i])) {
            error = "section headers out of the file";
            return false;
        }
    // sh_link of a dynamic or symbol section names its string table; a link past the header count
    // returns false, and the caller skips that section.
    auto linked = [&](const typename L::ShdrT& s, std::size_t& offset, std::size_t& size) {
        if (s.sh_link >= sections.size())
            return false;
        offset = sections[s.sh_link].sh_offset;
        size = sections[s.sh_link].sh_size;
        return true;
    };
    bool sawDynamic = false;
    for (const auto& s : sections) {
        std::size_t strOff = 0, strSize = 0;
        if ((s.sh_type != SHT_DYNAMIC && s.sh_type != SHT_DYNSYM) || !linked(s, strOff, strSize))
            continue;
        if (s.sh_type == SHT_DYNAMIC) {
            sawDynamic = true;
            // Stops at DT_NULL or after the last whole entry inside the section; a NEEDED entry
            // whose name cannot be read is left out rather than reported.
            for (std::size_t off = s.sh_offset;
                 off + sizeof(typename L::DynT) <= s.sh_offset + s.sh_size;
                 off += sizeof(typename L::DynT)) {
                typename L::DynT d;
                if (!image.at(off, d) || d.d_tag == DT_NULL)
                    break;
                std::string name;
                if (d.d_tag == DT_NEEDED && image.string(strOff, strSize, d.d_un.d_val, name))
                    info.needed.push_back(name);
            }
        } else {
            for (std::size_t off = s.sh_offset;
                 off + sizeof(typename L::SymT) <= s.sh_offset + s.sh_size;
                 off += sizeof(typename L::SymT)) {
                typename L::SymT sym;
                if (!image.at(off, sym))
                    break;
                // Binding is the high nibble of st_info and visibility the low two bits of
                // st_other; SHN_UNDEF symbols are imports and are not listed.
                unsigned bind = sym.st_info >> 4;
                unsigned vis = sym.st_other & 0x3;
                std::string name;
                if (sym.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK) &&
                    (vis == STV_DEFAULT || vis == STV_PROTECTED) &&
                    image.string(strOff, strSize, sym.st_name, name) && !name.empty())
                    info.exported.push_back(name);
            }
        }
    }
    // A file with only a symbol table, or whose dynamic section has an out-of-range link, fails
    // here.
    if (!sawDynamic) {
        error = "no dynamic section";
        return false;
    }
    return true;
}

}  // namespace

bool readDynamicInfo(const std::string& path, DynamicInfo& info, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    Image image(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
    unsigned char ident[EI_NIDENT];
    // Only little-endian files are taken, because at() reads fields in the machine's byte order.
    if (!image.at(0, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB) {
        error = "not a little-endian ELF file";
        return false;
    }
    // Cleared so names from an earlier call do not mix with this file's.
    info = DynamicInfo{};
    if (ident[EI_CLASS] == ELFCLASS32)
        return parse<Elf32>(image, info, error);
    if (ident[EI_CLASS] == ELFCLASS64)
        return parse<Elf64>(image, info, error);
    error = "unknown ELF class";
    return false;
}

}  // namespace elfcheck
