// The Eyegonomic controller.
#include "serial/EyegonomicCommon/testing/EyegonomicController.h"

// Registers the shared Eyegonomic controller emulator under this plug-in's class name.
TP_REGISTER_EMULATOR(EyegonomicTouchHandler, eyegonomic_emulator::EyegonomicController);
