// The allocation entry points work from the start, with or without a heap.
#include "mx/mx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

TEST(AllocTest, BlocksAreUsableWholeAndReleased)
{
    const unsigned sizes[] = {1, 48, 4096, 34817, 1u << 20};
    for (unsigned size : sizes) {
        char* a = static_cast<char*>(mxMalloc(size));
        char* b = static_cast<char*>(mxMallocByHeap(nullptr, size));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        memset(a, 0xA5, size);  // the sanitizer checks every byte is ours
        memset(b, 0x5A, size);
        mxFree(a);
        mxFreeByHeap(nullptr, b);
    }
}

TEST(AllocTest, ReleasingNullReleasesNothing)
{
    char* live = static_cast<char*>(mxMalloc(64));
    ASSERT_NE(live, nullptr);
    memset(live, 0x3C, 64);
    mxFree(nullptr);
    mxFreeByHeap(nullptr, nullptr);
    // The live block is still ours and intact (the sanitizer would report a use after free),
    // and the allocator still serves requests with other blocks.
    EXPECT_EQ(std::count(live, live + 64, 0x3C), 64);
    void* next = mxMalloc(64);
    EXPECT_NE(next, nullptr);
    EXPECT_NE(next, live);
    mxFree(next);
    mxFree(live);
}

}  // namespace
