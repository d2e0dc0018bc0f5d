// The controller of MicroTouchMT3000Handler: identity asked, x in the second field.
#include "serial/MicroTouchCommon/testing/MicroTouchEmulator.h"

namespace {
struct MicroTouchMT3000HandlerEmulator : microtouch_emulator::MicroTouchAsciiController {
    MicroTouchMT3000HandlerEmulator() : MicroTouchAsciiController(true, true) {}
};
}  // namespace

TP_REGISTER_EMULATOR(MicroTouchMT3000Handler, MicroTouchMT3000HandlerEmulator);
