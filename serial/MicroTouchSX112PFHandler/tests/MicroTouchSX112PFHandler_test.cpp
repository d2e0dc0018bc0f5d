/*
 * Runs the shared SX112 tests for the pen-and-finger handler, pairing the "PF" command with the
 * "Pen and Finger" mode name.
 */
#include "serial/MTSX112Base/tests/SX112Tests.h"

TP_SX112_TESTS(MicroTouchSX112PFHandler, "PF", "Pen and Finger");
