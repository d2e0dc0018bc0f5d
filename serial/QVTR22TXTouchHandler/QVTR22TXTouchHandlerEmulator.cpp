// The QVTR22TX is the Eyegonomic controller under another name.
#include "serial/EyegonomicCommon/testing/EyegonomicController.h"

TP_REGISTER_EMULATOR(QVTR22TXTouchHandler, eyegonomic_emulator::EyegonomicController);
