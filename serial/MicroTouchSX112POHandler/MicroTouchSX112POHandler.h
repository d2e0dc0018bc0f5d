#pragma once
// The SX112 controller in "Pen only" mode: the pen is reported, fingers are ignored.

#include "serial/MTSX112Base/MTSX112Base.h"

class MicroTouchSX112POHandler : public MTSX112Base {
public:
    explicit MicroTouchSX112POHandler(const char* device) : MTSX112Base(device) {}
    SX112FirmwareCommand* createTouchModeCommand() override { return create(sx112::kPenOnly); }
};
