#pragma once
// The table of a NextWindow/SMART protocol handler: the framework's operations in their slots,
// then the protocol base's PutDeviceIntoNextWindowTouchMode in the first slot after them, and
// nothing more.
//
//   TP_NWSMART_TABLE_TEST(NWSMARTProtocol6UsbHandler);

#include "sim/testkit/HandlerTable.h"

#define TP_NWSMART_TABLE_TEST(Class)                                                            \
    TEST(Class##Table, TheFrameworksOperationsThenPutDeviceIntoNextWindowTouchModeAndNoMore)    \
    {                                                                                           \
        for (const ::tp::testkit::Slot& s : ::tp::testkit::handlerSlots<Class>())               \
            EXPECT_EQ(s.actual, s.expected) << s.name;                                          \
        EXPECT_EQ(::tp::testkit::slotOf(&Class::PutDeviceIntoNextWindowTouchMode),              \
                  ::tp::testkit::kHandlerTableSlots);                                           \
        EXPECT_EQ(::tp::testkit::firstFreeSlot<Class>(), ::tp::testkit::kHandlerTableSlots + 1) \
            << #Class " adds a virtual operation of its own";                                   \
    }
