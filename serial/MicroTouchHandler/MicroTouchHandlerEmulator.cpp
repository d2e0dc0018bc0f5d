// The controller of MicroTouchHandler: identity asked, x in the first field.
#include "serial/MicroTouchCommon/testing/MicroTouchEmulator.h"

namespace {
struct MicroTouchHandlerEmulator : microtouch_emulator::MicroTouchAsciiController {
    MicroTouchHandlerEmulator() : MicroTouchAsciiController(true, false) {}
};
}  // namespace

TP_REGISTER_EMULATOR(MicroTouchHandler, MicroTouchHandlerEmulator);
