#pragma once
// The factory of a USB plug-in, written once: it logs the plug-in's creation line and returns a
// new handler constructed with the name the host chose. Nothing throws across the boundary: an
// exception (memory exhausted) becomes a null handler, which the host reports. The last line of
// <Class>.cpp:
//
//   TP_EXPORT_USB_TOUCH_HANDLER(ZorlanIRTouchHandler, "[%s] Creating IRTouch touch handler", kTag)
//
// logs its printf-style line at level 0 (category input). A plug-in whose creation line is
// logged another way names the statement that logs it:
//
//   TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(NWSMARTProtocol6UsbHandler,
//                                      PE_LOG("Creating a %s", kDisplayName))

#include "contract/PluginExport.h"
#include "util/Logger.h"

#define TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(Class, logCreation) \
    TP_USB_TOUCH_HANDLER_FACTORY                               \
    {                                                          \
        try {                                                  \
            logCreation;                                       \
            return new Class(name);                            \
        } catch (...) {                                        \
            return nullptr;                                    \
        }                                                      \
    }

#define TP_EXPORT_USB_TOUCH_HANDLER(Class, ...) \
    TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(         \
        Class, Logger::Instance()->DiagnosticString(oidInput, 0, __VA_ARGS__))
