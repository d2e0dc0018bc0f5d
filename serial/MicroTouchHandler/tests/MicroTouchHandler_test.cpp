/*
 * Runs the family tests and conformance suite for MicroTouchHandler's variant.
 */
#include "serial/MicroTouchCommon/tests/MicroTouchAsciiTests.h"

TP_MICROTOUCH_ASCII_TESTS(MicroTouchHandler, kFullSetup, kAlwaysTo8N1, kXFirst);
