/*
 * Runs the shared SX112 tests for the finger-only handler, pairing the "FO" command with the
 * "Finger only" mode name.
 */
#include "serial/MTSX112Base/tests/SX112Tests.h"

TP_SX112_TESTS(MicroTouchSX112FOHandler, "FO", "Finger only");
