// Small host services that handlers call: speed codes, the host heap behind GfString,
// LocalInfo and the posted-event path.

#include <termios.h>

#include <gtest/gtest.h>

#include <memory>

#include "contract/TimeoutLabels.h"
#include "contract/TouchHandler.h"
#include "host/SerialPort.h"
#include "host/TouchSink.h"
#include "host/tests/ProbeHandler.h"

namespace {

// speedCode passes termios B-constants through unchanged, maps plain rates in bits per second to
// their constant, and gives -1 for anything else, such as 12345 or a code one past 0x100F.
TEST(SpeedCode, CodesPassAndRatesMap)
{
    const struct {
        unsigned int given;
        long code;
    } cases[] = {
        {B2400, B2400},     {B9600, B9600},    {B38400, B38400}, {B57600, B57600},
        {B115200, B115200}, {2400, B2400},     {9600, B9600},    {19200, B19200},
        {57600, B57600},    {115200, B115200}, {12345, -1},      {0x100F + 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::speedCode(c.given), c.code) << c.given;
}

TEST(GfString, CopiesAreDeepAndAllStorageReturnsToTheHeap)
{
    CHeap* heap = CHeap::Instance();
    // Baseline of live blocks, so the check holds whatever other tests still keep allocated.
    const long before = heap->liveBlocks();
    {
        // A string built from a null pointer behaves as an empty one.
        GfString a("2 Hours"), empty, null(nullptr);
        EXPECT_STREQ(a.c_str(), "2 Hours");
        EXPECT_EQ(a.length(), 7u);
        EXPECT_STREQ(empty.c_str(), "");
        EXPECT_TRUE(null == "");
        GfString b(a);
        // Reassigning a leaves b unchanged, which shows the copy owns its own text.
        a = GfString("NEVER");
        EXPECT_TRUE(b == "2 Hours");
        EXPECT_TRUE(a == "NEVER");
        b = b;  // self-assignment keeps the text
        EXPECT_TRUE(b == "2 Hours");
        b = empty;
        EXPECT_EQ(b.length(), 0u);
    }
    // Once every string is destroyed, each block they took has gone back to the heap.
    EXPECT_EQ(heap->liveBlocks(), before);
    // A zero-size request still yields a real block that counts as live until Delete; Delete of
    // null leaves the count alone.
    void* block = heap->New(0, CHeap::ZERO_FILL);
    EXPECT_NE(block, nullptr) << "even an empty block is a block";
    heap->Delete(block);
    heap->Delete(nullptr);
    EXPECT_EQ(heap->liveBlocks(), before);
}

TEST(GfString, TheTimeoutTableHoldsSixLabels)
{
    const char* expected[] = {"NEVER", "2 Hours", "8 Hours", "1 Day", "2 Days", "5 Days"};
    // Checked first so the loop's indexes 0 to 5 stay inside the table.
    ASSERT_EQ(sizeof kTimeoutLabels / sizeof kTimeoutLabels[0], 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(kTimeoutLabels[i] == expected[i]) << i;
}

TEST(LocalInfo, AnswersWhatTheHostSet)
{
    LocalInfo* info = LocalInfo::Instance();
    // Instance returns the same object on every call.
    EXPECT_EQ(info, LocalInfo::Instance());
    EXPECT_EQ(info->getBaudRateBps(), 9600u);
    info->setBaudRateBps(115200);
    info->setResolution(800, 480);
    EXPECT_EQ(info->getBaudRateBps(), 115200u);
    EXPECT_EQ(info->getHorizontalResolution(), 800);
    EXPECT_EQ(info->getVerticalResolution(), 480);
    // Restores the starting values, 9600 and 1024 by 768, so later tests see them.
    info->setBaudRateBps(9600);
    info->setResolution(1024, 768);
}

TEST(InputManager, ForwardingFlagAndNullHandlers)
{
    InputManager* manager = PHALKeeper::Instance()->getInputManager();
    // Forwarding starts off, and the test turns it off again before leaving.
    EXPECT_FALSE(manager->getForwardReports());
    manager->setForwardReports(true);
    EXPECT_TRUE(manager->getForwardReports());
    manager->setForwardReports(false);
    // A null handler is accepted and answered with 0.
    EXPECT_EQ(manager->stopTouch(nullptr), 0);
    EXPECT_EQ(manager->resumeTouch(nullptr), 0);
}

// Counts live instances through the shared counter, so the test can see exactly when the host
// deletes an event.
struct CountingEvent : Event {
    explicit CountingEvent(int* alive) : Event(Event::USB_REPORT), alive(alive) { ++*alive; }
    ~CountingEvent() override { --*alive; }
    int* alive;
};

// Takes ownership of each posted event and keeps only the last one.
struct KeepingSink : host::EventSink {
    void posted(InputHandler* from, std::unique_ptr<Event> event) override
    {
        lastFrom = from;
        kept = std::move(event);
    }
    InputHandler* lastFrom = nullptr;
    std::unique_ptr<Event> kept;
};

TEST(PostEvent, TheHostOwnsEveryPostedEvent)
{
    int alive = 0;
    ProbeHandler h("/dev/null");
    // With no sink installed, postEvent deletes the event right away; a null event is accepted
    // too.
    h.postEvent(new CountingEvent(&alive));  // no sink: deleted at once
    EXPECT_EQ(alive, 0);
    h.postEvent(nullptr);

    KeepingSink sink;
    // setEventSink returns the sink it replaces, which is put back at once so other tests are
    // unaffected.
    host::EventSink* previous = host::setEventSink(&sink);
    h.postEvent(new CountingEvent(&alive));
    host::setEventSink(previous);
    // Still alive because the sink now owns it.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(sink.lastFrom, &h);
    ASSERT_TRUE(sink.kept);
    EXPECT_EQ(sink.kept->getType(), 0x400000u);
    // Resetting the sink's pointer is what finally destroys the event.
    sink.kept.reset();
    EXPECT_EQ(alive, 0);
}

}  // namespace
