#pragma once
// A MicroTouch ASCII controller as the MicroTouch ASCII plug-ins meet it: takes the set-up
// commands, answers the identity request as an SMT3 with firmware 01.23 (or, for the pen
// controller, only waits for the reset), then reports a short stroke in format-tablet
// packets, x in the first or in the second field.
#include <chrono>
#include <cstdint>
#include <thread>

#include "serial/SerialLine/testing/EmulatorSteps.h"
#include "sim/controllers/EmulatorRegistry.h"

namespace microtouch_emulator {

using namespace std::chrono_literals;
using tp::sim::Bytes;

using emulator_steps::kStroke;
using emulator_steps::Point;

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
            if (emulator_steps::await(line, "\x01OI\r", 3000ms))
                line.send("\x01Q10123\r", 8);
        } else {
            emulator_steps::await(line, "\x01R\r", 3000ms);
        }
        std::this_thread::sleep_for(50ms);
        for (const Point& p : kStroke) {
            const std::uint16_t first = m_xSecond ? p.y : p.x, second = m_xSecond ? p.x : p.y;
            line.send(Bytes{
                static_cast<std::uint8_t>(p.down ? 0xC0 : 0x80),
                static_cast<std::uint8_t>(first & 0xFF), static_cast<std::uint8_t>(first >> 8),
                static_cast<std::uint8_t>(second & 0xFF), static_cast<std::uint8_t>(second >> 8)});
            std::this_thread::sleep_for(20ms);
        }
    }

private:
    bool m_asksIdentity;
    bool m_xSecond;
};

}  // namespace microtouch_emulator
