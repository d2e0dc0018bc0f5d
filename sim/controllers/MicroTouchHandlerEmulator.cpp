// MicroTouch ASCII controllers (MicroTouchHandler, MicroTouchMT3000Handler,
// SyncMaster173vHandler, MicroTouchPenHandler): take the set-up commands, answer the identity
// request as an SMT3 with firmware 01.23, then report a short stroke in format-tablet packets.
#include <chrono>
#include <cstdint>
#include <thread>

#include "serial/SerialLine/testing/EmulatorSteps.h"
#include "sim/controllers/EmulatorRegistry.h"

namespace {

using namespace std::chrono_literals;
using tp::sim::Bytes;

using emulator_steps::kStroke;
using emulator_steps::Point;

// Plays one MicroTouch ASCII controller. The first flag chooses the start-up handshake, and the
// second puts y before x in each packet.
class MicroTouchAsciiController : public tp::sim::ControllerEmulator {
public:
    MicroTouchAsciiController(bool asksIdentity, bool xSecond)
        : m_asksIdentity(asksIdentity), m_xSecond(xSecond)
    {
    }

    void run(tp::sim::PtyLine& line) override
    {
        emulator_steps::KeepLineOpen keep(line);
        if (m_asksIdentity) {
            // Waits up to three seconds for the identity request and answers only if it came. The
            // stroke is played either way.
            if (emulator_steps::await(line, "\x01OI\r", 3000ms))
                line.send("\x01Q10123\r", 8);
        } else {
            // The outcome of the wait is ignored: the stroke follows even if no reset command
            // arrived.
            emulator_steps::await(line, "\x01R\r", 3000ms);
        }
        // Gives the handler a moment after the handshake before the first packet.
        std::this_thread::sleep_for(50ms);
        for (const Point& p : kStroke) {
            // Worked example: for a point with x 300 and y 700, xSecond sends 700 first and then
            // 300.
            const std::uint16_t first = m_xSecond ? p.y : p.x, second = m_xSecond ? p.x : p.y;
            // Five bytes per packet. The status byte is 0xC0 while the point is down and 0x80 when
            // it is up, and each coordinate follows low byte first, so 0x0123 goes out as 0x23,
            // 0x01.
            line.send(Bytes{
                static_cast<std::uint8_t>(p.down ? 0xC0 : 0x80),
                static_cast<std::uint8_t>(first & 0xFF), static_cast<std::uint8_t>(first >> 8),
                static_cast<std::uint8_t>(second & 0xFF), static_cast<std::uint8_t>(second >> 8)});
            // Spaces the packets so that each one arrives on its own.
            std::this_thread::sleep_for(20ms);
        }
    }

private:
    bool m_asksIdentity;
    bool m_xSecond;
};

// Identity handshake, x before y.
struct MicroTouchHandlerEmulator : MicroTouchAsciiController {
    MicroTouchHandlerEmulator() : MicroTouchAsciiController(true, false) {}
};
// Identity handshake, y before x.
struct MicroTouchMT3000HandlerEmulator : MicroTouchAsciiController {
    MicroTouchMT3000HandlerEmulator() : MicroTouchAsciiController(true, true) {}
};
// No identity request: waits for the reset command instead.
struct MicroTouchPenHandlerEmulator : MicroTouchAsciiController {
    MicroTouchPenHandlerEmulator() : MicroTouchAsciiController(false, false) {}
};

}  // namespace

TP_REGISTER_EMULATOR(MicroTouchHandler, MicroTouchHandlerEmulator);
TP_REGISTER_EMULATOR(MicroTouchMT3000Handler, MicroTouchMT3000HandlerEmulator);
// This class shares the MT3000 behaviour: identity answer and y first.
TP_REGISTER_EMULATOR(SyncMaster173vHandler, MicroTouchMT3000HandlerEmulator);
TP_REGISTER_EMULATOR(MicroTouchPenHandler, MicroTouchPenHandlerEmulator);
