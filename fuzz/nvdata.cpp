// The boot-variable store (NvData) on an arbitrary 512-byte EEPROM image (508 bytes of
// name=value list, then its CRC-32), then a series of gets, sets and removals. The device is
// an image in memory, so that each change costs no EEPROM write cycles.
//
// Input:
//   byte 0        bit 0: keep the image's own checksum (else it is made to match, so that the
//                 store takes the list as it is), bit 1: reading the device fails, bit 2:
//                 writing it fails
//   bytes 1-512   the image: 508 bytes, then the CRC-32 (little-endian)
//   the rest      operations, each [op][length for gets][name NUL][value NUL]:
//                 op % 4: 0 set, 1 get, 2 remove (set to empty), 3 list every entry
//
// Besides the sanitizers: every image written back carries its own checksum, a get copies no
// more than it was allowed and returns what it copied, and a plain variable set is read back
// as it was set (when the loaded list held no name twice).

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "fuzz/support/Harness.h"
#include "phal/NvData.h"
#include "phal/NvInterface.h"
#include "util/Logger.h"

namespace {

using fuzzsupport::fail;

constexpr int kImage = 508;

class MemoryNv : public NvInterface {
public:
    char image[kImage] = {};
    unsigned long crc = 0;
    bool readFails = false;
    bool writeFails = false;

    int setData(char* data, int len, unsigned long newCrc) override
    {
        if (len != kImage)
            fail("an image of another size written");
        if ((crc32(0, data, static_cast<unsigned>(len)) & 0xFFFFFFFFUL) != (newCrc & 0xFFFFFFFFUL))
            fail("an image written with a checksum that is not its own");
        if (writeFails)
            return -1;
        memcpy(image, data, kImage);
        crc = newCrc;
        return 0;
    }
    int getData(char* buf) override
    {
        if (readFails)
            return 0;
        memcpy(buf, image, kImage);
        return 1;
    }
    int getDataSize() override { return kImage; }
    unsigned long getDataCrc() override { return crc; }
};

// Takes a NUL-terminated string off the input (the rest when no NUL comes).
std::string take(const uint8_t*& data, size_t& size)
{
    const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t n = nul ? static_cast<size_t>(nul - data) : size;
    std::string s(reinterpret_cast<const char*>(data), n);
    data += nul ? n + 1 : n;
    size -= nul ? n + 1 : n;
    return s;
}

// A variable of its own (not a token of the qvt_param container, no '=' to cut its name).
bool plainName(const std::string& name)
{
    if (name.empty() || name == "res" || name == "qvt_param")
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

// Names of the list's entries, and whether one came twice.
bool namesRepeat(const NvData& nv)
{
    std::set<std::string> names;
    for (int i = 0;; ++i) {
        const char* entry = nv.getEntry(i);
        if (!entry)
            return false;
        const char* eq = strchr(entry, '=');
        if (!names.insert(eq ? std::string(entry, eq) : std::string(entry)).second)
            return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Logger::Instance()->setMask(oidAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 + kImage + 4)
        return 0;
    MemoryNv device;
    const uint8_t flags = data[0];
    memcpy(device.image, data + 1, kImage);
    const uint8_t* c = data + 1 + kImage;
    device.crc = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    if (!(flags & 0x01))
        device.crc = device.crc32(0, device.image, kImage);
    device.readFails = (flags & 0x02) != 0;
    device.writeFails = (flags & 0x04) != 0;
    data += 1 + kImage + 4;
    size -= 1 + kImage + 4;

    NvData nv(&device);
    const bool repeats = namesRepeat(nv);
    while (size >= 2) {
        const unsigned op = data[0] % 4;
        const int len = data[1];
        data += 2;
        size -= 2;
        const std::string name = take(data, size);
        const std::string value = take(data, size);
        if (op == 0 || op == 2) {
            const char* v = op == 0 ? value.c_str() : "";
            const int rc = nv.setNv(name.c_str(), v);
            if (rc == 0 && !device.writeFails && !repeats && plainName(name)) {
                char back[kImage + 1];
                const int n = nv.getNv(name.c_str(), back, kImage);
                if (n != static_cast<int>(strlen(v)) || strcmp(back, v) != 0)
                    fail("a variable does not read back as it was set");
            }
        } else if (op == 1) {
            std::vector<char> buf(static_cast<size_t>(len) + 1, '\x7F');
            const int n = nv.getNv(name.c_str(), buf.data(), len);
            if (n > len || (n >= 0 && strlen(buf.data()) != static_cast<size_t>(n)))
                fail("getNv copied more than allowed, or not what it said");
        } else {
            for (int i = 0; nv.getEntry(i); ++i)
                if (i > kImage)
                    fail("more entries than the image has bytes");
        }
    }
    return 0;
}
