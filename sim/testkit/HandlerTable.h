#pragma once
// Where a handler class's operations sit in its table, read from pointers to its virtual
// member functions: nothing is constructed or called.
//
// On the Itanium C++ ABI a pointer to a virtual member function holds 1 + the byte offset of
// its slot. MIPS (like ARM) keeps code addresses free to be odd, so there the pointer holds the
// plain byte offset and the "virtual" mark is bit 0 of the adjustment.
//
// Every handler class has the framework's table: 2 destructor entries and 48 operations in
// their fixed slots, and nothing after them (a plug-in class adds no virtual operation):
//
//   for (const tp::testkit::Slot& s : tp::testkit::handlerSlots<MyUsbHandler>())
//       EXPECT_EQ(s.actual, s.expected) << s.name;
//   EXPECT_EQ(tp::testkit::firstFreeSlot<MyUsbHandler>(), tp::testkit::kHandlerTableSlots);
//
// or, in a plug-in's test file, which includes the plug-in's header:
//
//   TP_HANDLER_TABLE_TEST(MyUsbHandler);

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>
#include <vector>

namespace tp::testkit {

// Slot index of a virtual member function; -1 for a non-virtual one.
template <class F>
long slotOf(F member)
{
    static_assert(sizeof(F) == 2 * sizeof(void*), "Itanium member function pointer");
    struct Representation {
        uintptr_t ptr;
        ptrdiff_t adj;
    } r;
    memcpy(&r, &member, sizeof r);
#if defined(__mips__) || defined(__arm__) || defined(__aarch64__)
    if ((r.adj & 1) == 0)
        return -1;
    return static_cast<long>(r.ptr / sizeof(void*));
#else
    if ((r.ptr & 1) == 0)
        return -1;
    return static_cast<long>((r.ptr - 1) / sizeof(void*));
#endif
}

struct Slot {
    const char* name;
    long actual;    // where `Class` has it
    long expected;  // where the framework fixes it
};

// Slots of the whole table: the two destructor entries and the 48 operations.
constexpr long kHandlerTableSlots = 50;

// The 48 named operations as `Class` has them, with the slot each must sit in (slots 0 and 1
// are the destructor's two entries).
template <class Class>
std::vector<Slot> handlerSlots()
{
#define TP_HANDLER_SLOT(fn, index) \
    Slot { #fn, slotOf(&Class::fn), index }
    return {
        TP_HANDLER_SLOT(readData, 2),
        TP_HANDLER_SLOT(enable, 3),
        TP_HANDLER_SLOT(disable, 4),
        TP_HANDLER_SLOT(isDisabled, 5),
        TP_HANDLER_SLOT(openDevice, 6),
        TP_HANDLER_SLOT(reset, 7),
        TP_HANDLER_SLOT(init, 8),
        TP_HANDLER_SLOT(openSerialPort, 9),
        TP_HANDLER_SLOT(processData, 10),
        TP_HANDLER_SLOT(postEvent, 11),
        TP_HANDLER_SLOT(readn, 12),
        TP_HANDLER_SLOT(writen, 13),
        TP_HANDLER_SLOT(timerDone, 14),
        TP_HANDLER_SLOT(waitForReply, 15),
        TP_HANDLER_SLOT(sendPacket, 16),
        TP_HANDLER_SLOT(sendExtendedPacket, 17),
        TP_HANDLER_SLOT(queryPacket, 18),
        TP_HANDLER_SLOT(queryExtendedPacket, 19),
        TP_HANDLER_SLOT(enterCalibrationMode, 20),
        TP_HANDLER_SLOT(enterCalibrationAdjust, 21),
        TP_HANDLER_SLOT(exitCalibrationMode, 22),
        TP_HANDLER_SLOT(attachPassThrough, 23),
        TP_HANDLER_SLOT(detachPassThrough, 24),
        TP_HANDLER_SLOT(changeBaud, 25),
        TP_HANDLER_SLOT(isTouchDown, 26),
        TP_HANDLER_SLOT(getTouchedOnWake, 27),
        TP_HANDLER_SLOT(readCalibration, 28),
        TP_HANDLER_SLOT(burnPSOCFile, 29),
        TP_HANDLER_SLOT(handleOffscreenTouch, 30),
        TP_HANDLER_SLOT(exitHandler, 31),
        TP_HANDLER_SLOT(inSync, 32),
        TP_HANDLER_SLOT(inPassPCSync, 33),
        TP_HANDLER_SLOT(inPassSync, 34),
        TP_HANDLER_SLOT(extractPosition, 35),
        TP_HANDLER_SLOT(calibratePos, 36),
        TP_HANDLER_SLOT(sendFiltered, 37),
        TP_HANDLER_SLOT(sendUnfiltered, 38),
        TP_HANDLER_SLOT(calibrationTouch, 39),
        TP_HANDLER_SLOT(clearCalibration, 40),
        TP_HANDLER_SLOT(calculateCalibration, 41),
        TP_HANDLER_SLOT(writeCalibration, 42),
        TP_HANDLER_SLOT(lineControlChange, 43),
        TP_HANDLER_SLOT(controllerIsPresent, 44),
        TP_HANDLER_SLOT(InitTouchHandler, 45),
        TP_HANDLER_SLOT(deviceReady, 46),
        TP_HANDLER_SLOT(local_handler, 47),
        TP_HANDLER_SLOT(passthru_handler, 48),
        TP_HANDLER_SLOT(thinPassthruMode, 49),
    };
#undef TP_HANDLER_SLOT
}

// The slot a class derived from `Class` would give a virtual operation of its own: the first
// slot after `Class`'s table. kHandlerTableSlots when `Class` added none.
template <class Class>
long firstFreeSlot()
{
    struct Extended : Class {
        virtual void appended() {}
    };
    return slotOf(&Extended::appended);
}

}  // namespace tp::testkit

// Every operation of `Class` sits in the framework's slot, and `Class` appends none.
#define TP_HANDLER_TABLE_TEST(Class)                                                        \
    TEST(Class##Table, EveryOperationSitsInTheFrameworksSlotAndNoneIsAppended)              \
    {                                                                                       \
        for (const ::tp::testkit::Slot& s : ::tp::testkit::handlerSlots<Class>())           \
            EXPECT_EQ(s.actual, s.expected) << s.name;                                      \
        EXPECT_EQ(::tp::testkit::firstFreeSlot<Class>(), ::tp::testkit::kHandlerTableSlots) \
            << #Class " adds a virtual operation of its own";                               \
    }
