/*
 * Instantiates the shared MicroTouch ASCII tests for MicroTouchPenHandler with kResetOnly,
 * kNo8N1Switch and kXFirst.
 */
#include "serial/MicroTouchCommon/tests/MicroTouchAsciiTests.h"

TP_MICROTOUCH_ASCII_TESTS(MicroTouchPenHandler, kResetOnly, kNo8N1Switch, kXFirst);
