// The controller of SyncMaster173vHandler: the MT3000 controller inside the monitor: x in the second field.
#include "serial/MicroTouchCommon/testing/MicroTouchEmulator.h"

namespace {
struct SyncMaster173vHandlerEmulator : microtouch_emulator::MicroTouchAsciiController {
    SyncMaster173vHandlerEmulator() : MicroTouchAsciiController(true, true) {}
};
}  // namespace

TP_REGISTER_EMULATOR(SyncMaster173vHandler, SyncMaster173vHandlerEmulator);
