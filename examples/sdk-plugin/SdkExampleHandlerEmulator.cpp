// The example controller: waits for the start command, then plays a short stroke with a little
// line noise before it.
#include <chrono>
#include <thread>

#include "sim/controllers/EmulatorRegistry.h"

namespace {

using namespace std::chrono_literals;
using tp::sim::Bytes;

Bytes packet(bool down, int x, int y)
{
    return {static_cast<uint8_t>(0x80 | (down ? 1 : 0)), static_cast<uint8_t>(x),
            static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8)};
}

struct SdkExampleHandlerEmulator : tp::sim::ControllerEmulator {
    void run(tp::sim::PtyLine& line) override
    {
        const Bytes start = line.receive(2, 3000ms);
        if (start != Bytes{'R', '\r'})
            return;
        line.send(Bytes{0x13, 0x37});
        for (const Bytes& p : {packet(true, 100, 200), packet(true, 0x1234, 0x0456),
                               packet(false, 0x1234, 0x0456)}) {
            line.send(p);
            std::this_thread::sleep_for(20ms);
        }
    }
};

}  // namespace

TP_REGISTER_EMULATOR(SdkExampleHandler, SdkExampleHandlerEmulator);
