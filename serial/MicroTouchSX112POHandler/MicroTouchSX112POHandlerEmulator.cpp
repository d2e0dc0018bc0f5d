// The SX112 controller in the touch mode selected by the "PO" command.
#include "serial/MTSX112Base/testing/SX112Emulator.h"

namespace {
struct MicroTouchSX112POHandlerEmulator : sx112_emulator::SX112Controller {
    MicroTouchSX112POHandlerEmulator() : SX112Controller("PO") {}
};
}  // namespace

TP_REGISTER_EMULATOR(MicroTouchSX112POHandler, MicroTouchSX112POHandlerEmulator);
