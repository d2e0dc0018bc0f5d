#pragma once
// What the Wacom pen-display handlers do alike, written once. Each handler class derives from
// ZorlanUSBTouchHandler alone and is a row (wacom::Model) plus its decoders;
// TP_WACOM_TABLET_HANDLER declares what they all have, and their operations hand themselves to
// wacom::Steps, which they befriend so that the steps work on their own members:
//
//   class ZorlanUSBWacomDTUTouch : public ZorlanUSBTouchHandler {
//       TP_WACOM_TABLET_HANDLER(ZorlanUSBWacomDTUTouch);
//   };
//   int ZorlanUSBWacomDTUTouch::readData() { return Steps::readData(*this, kModel); }
//
// The handler binds with a fixed report size, puts the tablet into pen mode once (three
// feature reports, one second apart), and from then on acknowledges the PC's SET_REPORT class
// requests itself, so that the PC cannot take the tablet out of that mode. Raw reports go to
// the PC unless thin pass-through is on (it is from the start).

#include <stdint.h>

#include "contract/USBTouchHandler.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/WacomUsbCommon/WacomReport.h"
#include "util/Logger.h"

namespace wacom {

// What tells one tablet handler from the other, besides its decoders.
struct Model {
    const char* tag;          // "[tag]" in its lines
    const char* initMessage;  // logged when it is bound
    // Whether a report of `length` bytes goes on to processData.
    bool (*decoded)(const unsigned char* report, long length);
};

// Sends one pen-mode request to the tablet: SET_REPORT in a request block built from zero,
// through the device layer. What the tablet answers is not examined.
void sendPenMode(ZorlanRawUSBDevice& device, const PenModeRequest& mode);

// Waits `ms` milliseconds: one select() on no descriptors, so that a test can drive the wait
// from its own clock.
void pause(int ms);

// The PC fetching the HID report descriptor readies the requesting port (local_handler).
// Always 0: the host answers every request.
int watchReportDescriptor(const LECB* request, int port, bool (&ready)[4]);

// A PC's class SET_REPORT request (any recipient) once the tablet is in pen mode: acknowledged
// here, never passed to the tablet. 1 when answered, -1 when there is no port to answer on (the
// host then refuses it rather than pass it on), 0 for every other request.
int interceptSetReport(LECB* request, const int* fds, bool inPenMode);

template <class Handler>
struct Steps {
    static void construct(Handler& h)
    {
        usb::constructorDefaults(h.m_calibrationFlag, h.m_stateFlags, h.m_stateCounters,
                                 h.m_readLen);
        usb::storeFlag(h.m_thinPassthru, true);
        usb::storeFlag(h.m_penModeSet, false);
        usb::storeFlag(h.m_penMode1Set, false);
        usb::storeFlag(h.m_penMode2Set, false);
    }

    static bool inPenMode(const Handler& h)
    {
        return usb::loadFlag(h.m_penModeSet) && usb::loadFlag(h.m_penMode1Set) &&
               usb::loadFlag(h.m_penMode2Set);
    }

    // One pen-mode request; its flag is set once it was sent, whatever the tablet answered.
    static void setPenMode(Handler& h, const Model& model, const PenModeRequest& mode, bool& flag)
    {
        if (!h.m_device)
            return;  // not bound: nothing to send it to
        Logger::Instance()->DiagnosticString(oidInput, 1, "%s", mode.name);
        sendPenMode(*h.m_device, mode);
        usb::storeFlag(flag, true);
        Logger::Instance()->DebugString("[%s] not Setting pen mode", model.tag);
    }

    static bool init(Handler& h, DeviceInfoPtr& device, const Model& model)
    {
        Logger* log = Logger::Instance();
        log->DiagnosticString(oidInput, 0, "%s", model.initMessage);
        if (!usb::bind(device, h.m_device, h.m_device_id, h.m_device_ep, model.tag))
            return false;
        h.m_reportSize = kReportSize;
        log->DiagnosticString(oidInput, 1, "m_device_id = %x", h.m_device_id);
        log->DiagnosticString(oidInput, 1, "m_device_ep = %x", h.m_device_ep);
        log->DiagnosticString(oidInput, 1, "m_reportSize = %x", h.m_reportSize);
        for (bool& ready : h.m_deviceReady)
            usb::storeFlag(ready, true);
        // Once only: a handler bound again sends nothing.
        if (!usb::loadFlag(h.m_penModeSet))
            h.setPenMode();
        if (!usb::loadFlag(h.m_penMode1Set)) {
            pause(kPenModeWaitMs);
            h.setPenMode1();
        }
        if (!usb::loadFlag(h.m_penMode2Set)) {
            pause(kPenModeWaitMs);
            h.setPenMode2();
        }
        return true;
    }

    static int readData(Handler& h, const Model& model)
    {
        for (;;) {
            switch (usb::readReport(h.m_fd, h.m_packet,
                                    h.m_reportSize ? h.m_reportSize : kReportSize,
                                    h.packetCapacity(), h.m_readLen)) {
            case usb::Read::Retry:
                continue;
            case usb::Read::Failed:
                // An empty read is not an error of the device: read again.
                if (h.m_readLen != -1)
                    continue;
                usb::logReadFailure(model.tag, h.m_readLen);
                return 0;
            case usb::Read::Report:
                break;
            }
            if (!usb::loadFlag(h.m_thinPassthru)) {
                Logger::Instance()->DiagnosticString(oidInput, 1, "!m_thinPassthru");
                usb::forward(h, h.m_lastReport, h.m_packet, h.m_readLen, h.m_device_id,
                             h.m_device_ep);
            }
            if (model.decoded(h.m_packet, h.m_readLen))
                h.processData();
        }
    }

    static int local(Handler& h, LECB* request, int port)
    {
        Logger::Instance()->DiagnosticString(oidInput, 1, "local_handler QZ");
        return watchReportDescriptor(request, port, h.m_deviceReady);
    }

    static int passthru(Handler& h, LECB* request, int* fds)
    {
        Logger::Instance()->DiagnosticString(oidInput, 1, "passthru_handler");
        return interceptSetReport(request, fds, inPenMode(h));
    }
};

}  // namespace wacom

// What the handlers have alike: the operations every USB plug-in class implements,
// local_handler and passthru_handler, the three pen-mode requests (WacomReport.h) and their
// flags, and the steps. Leaves the class's declarations private.
#define TP_WACOM_TABLET_HANDLER(Class)                                           \
    TP_USB_TOUCH_HANDLER_OPERATIONS(Class);                                      \
    int local_handler(LECB* request, int* fds, int port) override;               \
    int passthru_handler(LECB* request, int* fds, unsigned char* data) override; \
                                                                                 \
    void setPenMode();                                                           \
    void setPenMode1();                                                          \
    void setPenMode2();                                                          \
                                                                                 \
private:                                                                         \
    friend struct wacom::Steps<Class>;                                           \
    typedef wacom::Steps<Class> Steps;                                           \
                                                                                 \
    bool m_penModeSet;                                                           \
    bool m_penMode1Set;                                                          \
    bool m_penMode2Set
