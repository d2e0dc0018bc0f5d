// The pass-through blocks of every serial plug-in, through the real plug-in file: a handler is
// created on a silent controller line, a PC is attached on the pass-through port, and the
// input is a series of blocks the framework hands the handler. Plug-ins without a protocol of
// their own answer with the contract's defaults, which the harness checks as well.
//
// Input: byte 0 picks the plug-in (index into the serial plug-ins in name order), then
// records of [kind][length][length bytes]:
//   kind % 3 == 0   a block of PC data for inPassPCSync, which may repair it in place and
//                   must answer how many of its bytes remain (0 to length)
//   kind % 3 == 1   bytes the PC sent, shown to inPassSync, which answers 1
//   kind % 3 == 2   bytes from the controller, read with readData until they are all taken
//                   (the PC's commands change how some handlers read the controller)
// Each block lies in memory of exactly its length, so that a read beyond it is caught.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "contract/ZorlanTouchHandler.h"
#include "fuzz/support/ControllerLine.h"
#include "fuzz/support/Harness.h"
#include "fuzz/support/SerialPlugins.h"

namespace {

constexpr int kIdleCalls = 8;

void readAll(ZorlanTouchHandler& handler)
{
    int idle = 0;
    for (;;) {
        const size_t before = fuzzline::taken();
        const int r = handler.readData();
        const bool tookNothing = fuzzline::taken() == before;
        if (r == 0 && tookNothing)
            return;
        idle = tookNothing ? idle + 1 : 0;
        if (idle > kIdleCalls)
            fuzzsupport::fail("readData keeps returning 1 without reading");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::setUpSerialPlugins(TP_FUZZ_SERIAL_PLUGINS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const host::Plugin& plugin = fuzzsupport::serialPlugin(data[0]);
    ++data;
    --size;

    fuzzline::answer(nullptr, 0);
    std::string error;
    host::SerialHandlerPtr handler = plugin.createTouchHandler(fuzzline::controllerPath(), &error);
    if (!handler)
        fuzzsupport::fail("the factory gave no handler");
    handler->attachPassThrough(fuzzline::pcPath());

    while (size >= 2) {
        const unsigned kind = data[0] % 3;
        size_t length = data[1];
        data += 2;
        size -= 2;
        if (length > size)
            length = size;
        const uint8_t* chunk = data;
        data += length;
        size -= length;
        // Exactly `length` bytes on the heap (none at all for an empty block).
        std::unique_ptr<unsigned char[]> bytes(length ? new unsigned char[length] : nullptr);
        if (length)
            memcpy(bytes.get(), chunk, length);
        const int count = static_cast<int>(length);
        if (kind == 0) {
            const int kept = handler->inPassPCSync(bytes.get(), count);
            if (kept < 0 || kept > count)
                fuzzsupport::fail("inPassPCSync kept more bytes than the block held, or below 0");
        } else if (kind == 1) {
            if (handler->inPassSync(bytes.get(), count) != 1)
                fuzzsupport::fail("inPassSync did not answer 1");
        } else {
            fuzzline::play(chunk, length);
            readAll(*handler);
        }
    }
    handler.reset();
    return 0;
}
