/*
 * Defines the parameterised tests of the serial conformance suite, each run against one
 * ConformanceCase. Every test builds an Unanswered line, which turns driven time on, loads the
 * plug-in on a pty declared quiet, and creates handlers through the harness. One test walks a
 * table of calls whose expected answers are the inline defaults, skipping the operations a case
 * lists as overridden. Another sends seeded random bytes while a ReaderThread runs readData, then
 * hangs up and joins it. The last counts live handlers and allocations around a delete through the
 * base pointer.
 */
#include "sim/testkit/SerialConformance.h"

#include "contract/HandlerRecord.h"
#include "contract/ZorlanTouchHandler.h"
#include "sim/testkit/AllocationCounter.h"
#include "sim/testkit/SerialPluginHarness.h"
#include "sim/testkit/TestClock.h"

#include <cstring>
#include <functional>
#include <random>

namespace tp::testkit {

using namespace std::chrono_literals;

std::string conformanceName(const ::testing::TestParamInfo<ConformanceCase>& info)
{
    // The plug-in name becomes the test-name suffix, so it has to be a valid gtest name: letters,
    // digits and underscores.
    return info.param.plugin;
}

// Programs that link the test kit but instantiate no conformance case are fine.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SerialConformance);

namespace {

// One row of the default table: the operation it covers, the text reported when it fails, and the
// check run on a handler.
struct DefaultCase {
    Op op;
    const char* what;
    std::function<bool(ZorlanTouchHandler&)> holds;
};

const std::vector<DefaultCase>& inlineDefaults()
{
    // Shared scratch for every call that takes a buffer; its content is never checked.
    static unsigned char buf[64];
    static const std::vector<DefaultCase> cases = {
        {Op::reset, "reset() == 1", [](ZorlanTouchHandler& h) { return h.reset() == 1; }},
        {Op::waitForReply, "waitForReply() == 0",
         [](ZorlanTouchHandler& h) { return h.waitForReply(0x55, buf, 10) == 0; }},
        {Op::sendPacket, "sendPacket() == 0",
         [](ZorlanTouchHandler& h) { return h.sendPacket(buf) == 0; }},
        {Op::sendExtendedPacket, "sendExtendedPacket() == 0",
         [](ZorlanTouchHandler& h) { return h.sendExtendedPacket(buf, 8) == 0; }},
        {Op::queryPacket, "queryPacket() == 0",
         [](ZorlanTouchHandler& h) { return h.queryPacket(buf) == 0; }},
        {Op::queryExtendedPacket, "queryExtendedPacket() == 0",
         [](ZorlanTouchHandler& h) { return h.queryExtendedPacket(buf, 8) == 0; }},
        {Op::changeBaud, "changeBaud() == 0",
         [](ZorlanTouchHandler& h) { return h.changeBaud(B19200) == 0; }},
        {Op::getTouchedOnWake, "getTouchedOnWake() == 0",
         [](ZorlanTouchHandler& h) { return h.getTouchedOnWake() == 0; }},
        {Op::burnPSOCFile, "burnPSOCFile() == 0",
         [](ZorlanTouchHandler& h) { return h.burnPSOCFile("/nonexistent", DownloadMode()) == 0; }},
        {Op::handleOffscreenTouch, "handleOffscreenTouch() == 0",
         [](ZorlanTouchHandler& h) {
             // The point has to come back unchanged as well as the return value being 0.
             GfPoint p(5, 7);
             return h.handleOffscreenTouch(p, true) == 0 && p == GfPoint(5, 7);
         }},
        {Op::inSync, "inSync() is true for any first byte",
         [](ZorlanTouchHandler& h) {
             // Tries every one of the 256 possible first bytes.
             for (int b = 0; b < 256; ++b) {
                 unsigned char byte = static_cast<unsigned char>(b);
                 if (!h.inSync(&byte))
                     return false;
             }
             return true;
         }},
        {Op::inPassPCSync, "inPassPCSync() returns its count, block unchanged",
         [](ZorlanTouchHandler& h) {
             // copy keeps the starting bytes so memcmp shows the calls left the block alone;
             // asking for 16 and then 3 shows the count passed in is returned rather than a fixed
             // number.
             unsigned char block[16], copy[16];
             for (int i = 0; i < 16; ++i)
                 block[i] = copy[i] = static_cast<unsigned char>(0xF0 + i);
             return h.inPassPCSync(block, 16) == 16 && h.inPassPCSync(block, 3) == 3 &&
                    std::memcmp(block, copy, sizeof block) == 0;
         }},
        {Op::inPassSync, "inPassSync() == 1",
         [](ZorlanTouchHandler& h) { return h.inPassSync(buf, 4) == 1; }},
    };
    return cases;
}

// A handler on the suite's line. Nothing plays the controller, so nothing ever answers what
// the handler sends: its waits for an answer (a constructor asking the controller who it is,
// a reset waiting for its acknowledgement) end at once, on driven time.
struct Unanswered {
    // Members are built in declaration order: driven time is on before the harness loads the
    // plug-in, and the QuietLine, which needs the device path, comes after the harness;
    // destruction runs in reverse.
    DrivenTime driven;
    SerialPluginHarness harness;
    QuietLine quiet;

    explicit Unanswered(const ConformanceCase& c)
        : harness(c.plugin, c.inputLines), quiet(harness.device())
    {
    }
};

// Plays random bytes to the handler while a reader runs it, then hangs up. The line is busy
// meanwhile: a handler waiting for more of the noise waits for real.
void playNoise(Unanswered& line, ZorlanTouchHandler& handler, unsigned seed)
{
    SerialPluginHarness& harness = line.harness;
    // Busy keeps driven waits on this line from ending at once while noise is still coming.
    line.quiet.setBusy(true);
    ReaderThread reader(handler, &harness.line());
    // A fixed seed sends the same 16 chunks of 128 bytes, 2048 in all, on every run.
    std::mt19937 random(seed);
    for (int chunk = 0; chunk < 16; ++chunk) {
        sim::Bytes noise(128);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(random());
        harness.line().send(noise);
        harness.line().drain(5ms);  // whatever the handler answers
    }
    // Waits until the handler has read everything, so the hang-up does not cut the noise short.
    harness.line().waitConsumed();
    harness.line().hangUp();
    // Uses join's default timeout of 10 seconds; past it the program ends.
    reader.join();
    line.quiet.setBusy(false);
}

}  // namespace

TEST_P(SerialConformance, FactoryGivesAHandlerBoundToThePort)
{
    Unanswered line(GetParam());
    SerialPluginHarness& harness = line.harness;
    auto handler = harness.create();
    ASSERT_TRUE(handler);
    EXPECT_TRUE(harness.plugin()->isSerial());
    // A descriptor of 0 or more means the handler opened the port.
    EXPECT_GE(handler->descriptor(), 0) << "the controller port is not open";
    EXPECT_STREQ(handler->deviceName(), harness.device().c_str());
    // The capacity has to be at least 32 and never below the packet length.
    EXPECT_GE(handler->packetCapacity(), 32);
    EXPECT_GE(handler->packetCapacity(), handler->packetLength());
    EXPECT_EQ(handler->passThroughDescriptor(), -1);
}

TEST_P(SerialConformance, InlineDefaultsAnswerNotSupported)
{
    Unanswered line(GetParam());
    SerialPluginHarness& harness = line.harness;
    auto handler = harness.create();
    ASSERT_TRUE(handler);
    for (const DefaultCase& c : inlineDefaults()) {
        // An overridden operation may answer differently from its default, so its row is skipped.
        if (GetParam().overridden.count(c.op))
            continue;
        EXPECT_TRUE(c.holds(*handler)) << c.what;
    }
    // init and exitHandler are only required to return; nothing checks what they do.
    handler->init();
    handler->exitHandler();
}

TEST_P(SerialConformance, EnableAndDisable)
{
    Unanswered line(GetParam());
    SerialPluginHarness& harness = line.harness;
    auto handler = harness.create();
    ASSERT_TRUE(handler);
    handler->disable();
    EXPECT_TRUE(handler->isDisabled());
    handler->enable();
    EXPECT_FALSE(handler->isDisabled());
    handler->disable();
    EXPECT_TRUE(handler->isDisabled());
}

TEST_P(SerialConformance, DeviceReadyAnswersEachPortsFlag)
{
    Unanswered line(GetParam());
    SerialPluginHarness& harness = line.harness;
    auto handler = harness.create();
    ASSERT_TRUE(handler);
    // Each round marks exactly one of ports 0 to 3 ready (round 2 sets only port 2) and checks all
    // four, so a flag landing on the wrong port shows up.
    for (int ready = 0; ready < 4; ++ready) {
        for (int port = 0; port < 4; ++port)
            handler->setDeviceReady(port, port == ready);
        for (int port = 0; port < 4; ++port)
            EXPECT_EQ(handler->deviceReady(port), port == ready)
                << "port " << port << " with only port " << ready << " ready";
    }
    // Ports outside 0 to 3 have to answer false.
    EXPECT_FALSE(handler->deviceReady(-1));
    EXPECT_FALSE(handler->deviceReady(4));
    handler->setThinPassthru(true);
    EXPECT_TRUE(handler->thinPassthruMode());
    handler->setThinPassthru(false);
    EXPECT_FALSE(handler->thinPassthruMode());
}

TEST_P(SerialConformance, RandomBytesNeverCrashAndHangUpEndsReading)
{
    // Each seed gets a fresh line and handler, so no state carries from one seed to the next.
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Unanswered line(GetParam());
        auto handler = line.harness.create();
        ASSERT_TRUE(handler);
        playNoise(line, *handler, seed);
    }
}

TEST_P(SerialConformance, DeletingThroughInputHandlerRunsBothDestructors)
{
    Unanswered line(GetParam());
    SerialPluginHarness& harness = line.harness;
    harness.create().reset();  // first use of the host's singletons allocates for good
    // Read after the warm-up handler is gone, so only the handler below is counted.
    int liveBefore = HandlerRecord::liveHandlers();
    long leaked = 0;
    {
        AllocationCounter counter;
        host::SerialHandlerPtr handler = harness.create();
        ASSERT_TRUE(handler);
        EXPECT_EQ(HandlerRecord::liveHandlers(), liveBefore + 1);
        // Keeps the deleter's plugin member alive across the plain delete below, which no longer
        // goes through the deleter.
        auto keepLoaded = handler.get_deleter().plugin;
        InputHandler* base = handler.release();
        delete base;
        // Taken before the counter goes out of scope at the end of the block.
        leaked = counter.live();
    }
    EXPECT_EQ(HandlerRecord::liveHandlers(), liveBefore) << "the framework destructor did not run";
    EXPECT_EQ(leaked, 0) << "blocks allocated by the handler were not freed";
}

}  // namespace tp::testkit
