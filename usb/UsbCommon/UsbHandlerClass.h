#pragma once
// What every USB plug-in class declares, for the families whose classes are alike but for
// their rows (HidDefaultHandler.h, SmartHidHandler.h, WacomTablet.h): the constructor from the
// host's name, the destructor, and the framework's operations every plug-in class implements
// (the reader loop, the touch decision, the position, binding). Leaves them public.

#include "contract/USBTouchHandler.h"

#define TP_USB_TOUCH_HANDLER_OPERATIONS(Class)                     \
public:                                                            \
    explicit Class(const char* name);                              \
    ~Class() override;                                             \
                                                                   \
    int readData() override;                                       \
    bool isTouchDown(const unsigned char* packet) override;        \
    GfPoint extractPosition(const unsigned char* packet) override; \
    bool InitTouchHandler(DeviceInfoPtr& device) override
