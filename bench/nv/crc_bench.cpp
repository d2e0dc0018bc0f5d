// The image checksum against zlib's crc32, on the image size (508 bytes) and on
// 1 MiB, measured in one run: prints the time per call of each and their ratio.
#include "phal/NvInterface.h"

#include <zlib.h>

#include <chrono>
#include <stdio.h>
#include <vector>

namespace {

// Stubs that make NvInterface instantiable so its crc32 can be called; none of them is used.
class BareNv : public NvInterface {
public:
    int setData(char*, int, unsigned long) override { return -1; }
    int getData(char*) override { return 0; }
    int getDataSize() override { return 0; }
    unsigned long getDataCrc() override { return 0; }
};

// Each result is stored here so the calls cannot be dropped as unused.
volatile unsigned long g_sink;

// Mean nanoseconds per call over `calls` calls: 200000 calls in 40 ms give 200 ns.
template <typename F>
double nsPerCall(F f, long calls)
{
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; i++)
        g_sink = f();
    std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - start;
    return d.count() / static_cast<double>(calls);
}

void compare(size_t size, long calls)
{
    std::vector<char> data(size);
    // A fixed linear congruential sequence fills the buffer, so every run checksums the same
    // bytes.
    unsigned x = 12345;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    BareNv nv;
    auto ours = [&] { return nv.crc32(0, data.data(), static_cast<unsigned int>(size)); };
    auto theirs = [&] {
        return ::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(size));
    };
    // Both checksums must agree before any timing; a mismatch prints and skips that size.
    if (ours() != theirs()) {
        printf("crc mismatch at %zu bytes\n", size);
        return;
    }
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < 7; round++) {  // interleaved; the best of each
        double a = nsPerCall(ours, calls);
        double b = nsPerCall(theirs, calls);
        best[0] = a < best[0] ? a : best[0];
        best[1] = b < best[1] ? b : best[1];
    }
    // Bytes per nanosecond times 1e3 is MB/s: 508 bytes in 254 ns give 2000 MB/s.
    double mbps = static_cast<double>(size) / best[0] * 1e3;
    printf(
        "%8zu bytes: NvInterface::crc32 %10.1f ns (%7.1f MB/s), zlib crc32 %10.1f ns, "
        "ratio %.2f (ours / zlib)\n",
        size, best[0], mbps, best[1], best[0] / best[1]);
}

}  // namespace

int main()
{
    // Both sizes checksum about 100 MB per timing: 508 × 200000 and 1 MiB × 100.
    compare(508, 200000);
    compare(1 << 20, 100);
    return 0;
}
