#pragma once
// The SX112 controller in "Finger only" mode: fingers are reported, the pen is ignored.

#include "serial/MTSX112Base/MTSX112Base.h"

class MicroTouchSX112FOHandler : public MTSX112Base {
public:
    explicit MicroTouchSX112FOHandler(const char* device) : MTSX112Base(device) {}
    SX112FirmwareCommand* createTouchModeCommand() override { return create(sx112::kFingerOnly); }
};
