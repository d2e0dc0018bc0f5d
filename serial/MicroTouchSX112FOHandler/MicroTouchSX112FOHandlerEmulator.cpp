// The SX112 controller in the touch mode selected by the "FO" command.
#include "serial/MTSX112Base/testing/SX112Emulator.h"

namespace {
struct MicroTouchSX112FOHandlerEmulator : sx112_emulator::SX112Controller {
    MicroTouchSX112FOHandlerEmulator() : SX112Controller("FO") {}
};
}  // namespace

TP_REGISTER_EMULATOR(MicroTouchSX112FOHandler, MicroTouchSX112FOHandlerEmulator);
