/*
 * Instantiates the serial conformance checks and the shared Eyegonomic handler tests for the
 * EyegonomicTouchHandler plug-in name.
 */
#include "serial/EyegonomicCommon/tests/EyegonomicHandlerTests.h"
#include "sim/testkit/SerialConformance.h"

using tp::testkit::SerialConformance;
// Passes Op::inSync, which eyegonomic::Handler overrides with its lead-byte test.
TP_SERIAL_CONFORMANCE(EyegonomicTouchHandler, tp::testkit::Op::inSync);

namespace eyegonomic_tests {
INSTANTIATE_TEST_SUITE_P(EyegonomicTouchHandler, EyegonomicHandlerTest,
                         ::testing::Values("EyegonomicTouchHandler"));
}
