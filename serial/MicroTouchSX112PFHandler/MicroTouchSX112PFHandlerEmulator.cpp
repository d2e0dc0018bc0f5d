// The SX112 controller in the touch mode selected by the "PF" command.
#include "serial/MTSX112Base/testing/SX112Emulator.h"

namespace {
struct MicroTouchSX112PFHandlerEmulator : sx112_emulator::SX112Controller {
    MicroTouchSX112PFHandlerEmulator() : SX112Controller("PF") {}
};
}  // namespace

TP_REGISTER_EMULATOR(MicroTouchSX112PFHandler, MicroTouchSX112PFHandlerEmulator);
