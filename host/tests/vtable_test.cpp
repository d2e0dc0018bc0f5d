// The handler table is the binary contract between the host and every plug-in: each
// operation must sit in its fixed slot. Pointers to virtual member functions pin the layout
// without calling anything (sim/testkit/HandlerTable.h, which plug-in tests use as well).

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <new>

#include "contract/USBTouchHandler.h"
#include "host/tests/ProbeHandler.h"
#include "sim/testkit/HandlerTable.h"

namespace {

using tp::testkit::slotOf;

TEST(HandlerTable, EveryOperationSitsInItsSlot)
{
    const std::vector<tp::testkit::Slot> slots = tp::testkit::handlerSlots<ZorlanUSBTouchHandler>();
    EXPECT_EQ(slots.size(), 48u) << "48 named operations + 2 destructor entries";
    for (const tp::testkit::Slot& s : slots)
        EXPECT_EQ(s.actual, s.expected) << s.name;
}

// How a plug-in's test tells that its class appended no operation: a class derived from it
// puts a new one in the first free slot.
struct Appending : ProbeHandler {
    using ProbeHandler::ProbeHandler;
    virtual void own() {}
};

TEST(HandlerTable, AnOperationAClassAddsComesAfterTheTable)
{
    EXPECT_EQ(tp::testkit::firstFreeSlot<ZorlanUSBTouchHandler>(), tp::testkit::kHandlerTableSlots);
    EXPECT_EQ(tp::testkit::firstFreeSlot<ProbeHandler>(), tp::testkit::kHandlerTableSlots);
    EXPECT_EQ(slotOf(&Appending::own), tp::testkit::kHandlerTableSlots);
    EXPECT_EQ(tp::testkit::firstFreeSlot<Appending>(), tp::testkit::kHandlerTableSlots + 1);
}

TEST(HandlerTable, TimerInterfaceKeepsItsOwnTable)
{
    EXPECT_EQ(slotOf(&TimerInterface::timerDone), 2);  // after its two destructor entries
}

// The slots seen from an object: calling the entries directly must land in the handler.
using Destructor = void (*)(void*);
using TimerEntry = void (*)(void*, int);

void** tableOf(const void* object)
{
    void** table;
    memcpy(&table, object, sizeof table);
    return table;
}

TEST(HandlerTable, DestructorEntriesComeFirst)
{
    int destroyed = 0;
    const int live = HandlerRecord::liveHandlers();

    // Entry 0 destroys without freeing: run it on an object in our own storage.
    alignas(ProbeHandler) unsigned char storage[sizeof(ProbeHandler)];
    ProbeHandler* inPlace = new (storage) ProbeHandler("/dev/null", 0x8B0, B9600, 3, &destroyed);
    EXPECT_EQ(HandlerRecord::liveHandlers(), live + 1);
    reinterpret_cast<Destructor>(tableOf(inPlace)[0])(inPlace);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(HandlerRecord::liveHandlers(), live);

    // Entry 1 destroys and frees (the allocator checks the pairing under the sanitizers).
    ProbeHandler* onHeap = new ProbeHandler("/dev/null", 0x8B0, B9600, 3, &destroyed);
    InputHandler* asInput = onHeap;
    reinterpret_cast<Destructor>(tableOf(asInput)[1])(asInput);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(HandlerRecord::liveHandlers(), live);
}

TEST(HandlerTable, SecondaryTablesForwardToTheHandler)
{
    int destroyed = 0;
    ProbeHandler* handler = new ProbeHandler("/dev/null", 0x8B0, B9600, 3, &destroyed);

    TimerInterface* timer = handler;
    ASSERT_NE(static_cast<void*>(timer), static_cast<void*>(handler)) << "a second base";
    reinterpret_cast<TimerEntry>(tableOf(timer)[2])(timer, 686);
    ASSERT_EQ(handler->fired.size(), 1u);
    EXPECT_EQ(handler->fired[0], 686);

    // The further base has the destructor alone; deleting through it deletes the handler.
    HandlerRecord* record = handler;
    reinterpret_cast<Destructor>(tableOf(record)[1])(record);
    EXPECT_EQ(destroyed, 1);
}

TEST(HandlerTable, FirstBasesShareTheObjectAddress)
{
    ProbeHandler handler("/dev/null");
    const void* at = &handler;
    EXPECT_EQ(static_cast<const void*>(static_cast<ZorlanTouchHandler*>(&handler)), at);
    EXPECT_EQ(static_cast<const void*>(static_cast<CalibratedTouchHandler*>(&handler)), at);
    EXPECT_EQ(static_cast<const void*>(static_cast<InputHandler*>(&handler)), at);
}

}  // namespace
