#pragma once
// The SMART HID handlers, written once where they are alike. Each handler class derives from
// ZorlanUSBTouchHandler alone and is a row (smart::Model) plus what it adds; TP_SMART_HID_HANDLER
// declares what they all have: the framework's operations they override, the pen-mode request
// and its flag, and the steps below, which they befriend so that the steps work on their
// members:
//
//   class ZorlanSmartHandlerID250 : public ZorlanUSBTouchHandler {
//       TP_SMART_HID_HANDLER(ZorlanSmartHandlerID250);
//   };
//
//   bool ZorlanSmartHandlerID250::InitTouchHandler(DeviceInfoPtr& device)
//   {
//       return Steps::bind(*this, kModel, device);
//   }

#include <stdint.h>

#include "contract/USBTouchHandler.h"
#include "usb/SmartHidCommon/SmartHid.h"
#include "usb/UsbCommon/ReaderLoop.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"

namespace smart {

template <class Handler>
struct Steps {
    // The constructor: the framework's defaults, every port not ready, and raw reports to the
    // PC from the start (thin pass-through off).
    static void construct(Handler& h)
    {
        usb::constructorDefaults(h.m_calibrationFlag, h.m_stateFlags, h.m_stateCounters,
                                 h.m_readLen);
        for (bool& ready : h.m_deviceReady)
            ready = false;
        h.m_thinPassthru = false;
    }

    // InitTouchHandler: the binding steps, then the pen-mode request unless it was sent.
    static bool bind(Handler& h, const Model& m, DeviceInfoPtr& device)
    {
        if (!smart::bind(m, device, h.m_device, h.m_device_id, h.m_device_ep, h.m_reportSize))
            return false;
        if (!usb::loadFlag(h.m_penMode))
            h.setPenMode();
        return true;
    }

    // setPenMode: the request, then the flag, whatever the controller answered.
    static void setPenMode(Handler& h, const Model& m)
    {
        sendPenMode(m, *h.m_device);
        usb::storeFlag(h.m_penMode, uint8_t(1));
    }

    // readData: each report read into `into` (`capacity` bytes); decode(length) for the ones
    // the layout decodes (readReports).
    template <class Decode>
    static int readData(Handler& h, const Model& m, unsigned char* into, int capacity,
                        Decode decode)
    {
        const usb::Reader reader{
            h,           h.m_fd,         into,          capacity,     h.m_reportSize,
            h.m_readLen, h.m_lastReport, h.m_device_id, h.m_device_ep};
        return smart::readReports(m, reader, h.m_thinPassthru, decode);
    }
    static int readData(Handler& h, const Model& m)
    {
        return readData(h, m, h.m_packet, h.packetCapacity(),
                        [&h](int32_t /*length*/) { h.processData(); });
    }

    // local_handler: the report-descriptor watch on the ports' ready flags.
    static int watch(Handler& h, const Model& m, const LECB* request, int port)
    {
        return usb::watchReportDescriptor(request, port, h.m_deviceReady, m.localHandlerSignature);
    }

    // passthru_handler: the PC's class SET_REPORT answered here once pen mode is set.
    static int passthru(Handler& h, LECB* request, const int* fds)
    {
        return interceptSetReport(request, fds, usb::loadFlag(h.m_penMode));
    }
};

}  // namespace smart

// What the handlers have alike: the operations every USB plug-in class implements,
// local_handler and passthru_handler, setPenMode() (switches the controller to pen mode, after
// which the PC cannot switch it back), the steps, and m_penMode (the request was sent; shared
// with the pass-through threads). Leaves the class's declarations private.
#define TP_SMART_HID_HANDLER(Class)                                                \
    TP_USB_TOUCH_HANDLER_OPERATIONS(Class);                                        \
    int local_handler(LECB* request, int* fds, int port) override;                 \
    int passthru_handler(LECB* request, int* fds, unsigned char* buffer) override; \
                                                                                   \
    void setPenMode();                                                             \
                                                                                   \
private:                                                                           \
    friend struct smart::Steps<Class>;                                             \
    typedef smart::Steps<Class> Steps;                                             \
                                                                                   \
    uint8_t m_penMode
