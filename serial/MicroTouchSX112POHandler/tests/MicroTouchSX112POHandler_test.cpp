/*
 * Runs the shared SX112 tests for the pen-only handler, pairing the "PO" command with the "Pen
 * only" mode name.
 */
#include "serial/MTSX112Base/tests/SX112Tests.h"

TP_SX112_TESTS(MicroTouchSX112POHandler, "PO", "Pen only");
