// The controller of MicroTouchPenHandler: reset only, x in the first field.
#include "serial/MicroTouchCommon/testing/MicroTouchEmulator.h"

namespace {
struct MicroTouchPenHandlerEmulator : microtouch_emulator::MicroTouchAsciiController {
    MicroTouchPenHandlerEmulator() : MicroTouchAsciiController(false, false) {}
};
}  // namespace

TP_REGISTER_EMULATOR(MicroTouchPenHandler, MicroTouchPenHandlerEmulator);
