/*
 * Registers an emulator for EloTouchHandler that is the shared Elo controller model built with
 * XField::First and adds nothing to it.
 */
#include "serial/EloCommon/testing/EloController.h"

namespace {
struct EloTouchHandlerEmulator : tp::sim::EloController {
    EloTouchHandlerEmulator() : EloController(XField::First) {}
};
}  // namespace

TP_REGISTER_EMULATOR(EloTouchHandler, EloTouchHandlerEmulator);
