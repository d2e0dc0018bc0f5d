/*
 * Instantiates the shared MicroTouch ASCII tests for MicroTouchMT3000Handler with kFullSetup,
 * kTo8N1OnCarrier and kXSecond.
 */
#include "serial/MicroTouchCommon/tests/MicroTouchAsciiTests.h"

TP_MICROTOUCH_ASCII_TESTS(MicroTouchMT3000Handler, kFullSetup, kTo8N1OnCarrier, kXSecond);
