/*
 * Runs serial conformance and the shared Elo handler tests for Elo19.
 */
#include "serial/EloCommon/tests/EloHandlerTests.h"
#include "sim/testkit/SerialConformance.h"

using tp::testkit::SerialConformance;
TP_SERIAL_CONFORMANCE(Elo19TouchHandler);

namespace elo_tests {
// true makes the tests expect x from the second field.
INSTANTIATE_TEST_SUITE_P(Elo19TouchHandler, EloHandlerTest,
                         ::testing::Values(Variant{"Elo19TouchHandler", true}));
}
