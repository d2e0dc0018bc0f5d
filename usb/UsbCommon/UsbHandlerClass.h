#pragma once
// Declarations and definitions USB plug-in classes share word for word.

#include "contract/USBTouchHandler.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"

// What every USB plug-in class declares, for the families whose classes are alike but for
// their rows (HidDefaultHandler.h, SmartHidHandler.h, WacomTablet.h): the constructor from the
// host's name, the destructor, and the framework's operations every plug-in class implements
// (the reader loop, the touch decision, the position, binding). Leaves them public.
#define TP_USB_TOUCH_HANDLER_OPERATIONS(Class)                     \
public:                                                            \
    explicit Class(const char* name);                              \
    ~Class() override;                                             \
                                                                   \
    int readData() override;                                       \
    bool isTouchDown(const unsigned char* packet) override;        \
    GfPoint extractPosition(const unsigned char* packet) override; \
    bool InitTouchHandler(DeviceInfoPtr& device) override

// deviceReady and local_handler of a handler that keeps ready flags of its own (`flags`, one
// per pass-through port): the port's flag, and the report-descriptor watch that sets it,
// logged with the handler's local_handler signature ("virtual int <Class>::local_handler(LECB*,
// int*, int)"). In <Class>.cpp:
//
//   TP_USB_READY_ON_REPORT_DESCRIPTOR(Zorlan_0EEF_7200, m_driverReady)
#define TP_USB_READY_ON_REPORT_DESCRIPTOR(Class, flags)                                       \
    bool Class::deviceReady(int port) { return ::usb::portReady(flags, port); }               \
    int Class::local_handler(LECB* request, int* /*fds*/, int port)                           \
    {                                                                                         \
        return ::usb::watchReportDescriptor(                                                  \
            request, port, flags, "virtual int " #Class "::local_handler(LECB*, int*, int)"); \
    }
