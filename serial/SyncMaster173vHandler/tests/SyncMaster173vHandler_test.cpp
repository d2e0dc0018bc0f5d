/*
 * Runs the shared MicroTouch ASCII test suite on SyncMaster173vHandler with its set-up options.
 */
#include "serial/MicroTouchCommon/tests/MicroTouchAsciiTests.h"

TP_MICROTOUCH_ASCII_TESTS(SyncMaster173vHandler, kFullSetup, kTo8N1OnCarrier, kXSecond);
