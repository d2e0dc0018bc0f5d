#pragma once
// The SX112 controller in "Pen and Finger" mode: pen and fingers are both reported.

#include "serial/MTSX112Base/MTSX112Base.h"

class MicroTouchSX112PFHandler : public MTSX112Base {
public:
    explicit MicroTouchSX112PFHandler(const char* device) : MTSX112Base(device) {}
    SX112FirmwareCommand* createTouchModeCommand() override { return create(sx112::kPenAndFinger); }
};
