#pragma once
// The HID default handlers that read through query targets, written once where they are alike.
// Each handler class derives from ZorlanUSBTouchHandler alone; TP_HID_DEFAULT_HANDLER declares
// what they all have: the framework's operations they override, their members (the ready
// flags, then the targets) and the steps below, which they befriend so that the steps work on
// their members (m_targets, and m_release where the handler makes up releases). A handler
// declares what it adds after it:
//
//   class ZorlanDefaultUsbHandler3 : public ZorlanUSBTouchHandler {
//       TP_HID_DEFAULT_HANDLER(ZorlanDefaultUsbHandler3);
//
//   public:
//       void timerDone(int timer) override;
//   };
//
//   bool ZorlanDefaultUsbHandler3::InitTouchHandler(DeviceInfoPtr& device)
//   {
//       return Steps::bind(*this, device, kTag);
//   }
//
// The handler keeps its own touch decision, timers and, where it differs, reader loop.

#include <string.h>

#include "contract/USBTouchHandler.h"
#include "usb/HidDefaultCommon/FakedRelease.h"
#include "usb/HidDefaultCommon/HidDefaultSteps.h"
#include "usb/HidDefaultCommon/HidDefaultTargets.h"
#include "usb/UsbCommon/ReaderLoop.h"
#include "usb/UsbCommon/UsbHandlerClass.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"

namespace hid_default {

// The touch timer's id, the same for every handler of a plug-in that keeps one.
enum { kTouchTimer = 686 };

template <class Handler>
struct Steps {
    // The framework's defaults every constructor starts from.
    static void construct(Handler& h)
    {
        usb::constructorDefaults(h.m_calibrationFlag, h.m_stateFlags, h.m_stateCounters,
                                 h.m_readLen);
    }

    // InitTouchHandler: bindTargets() on the handler's members.
    static bool bind(Handler& h, DeviceInfoPtr& device, const char* tag)
    {
        return bindTargets(device, h.m_device, h.m_device_id, h.m_device_ep, h.m_reportSize,
                           h.m_lastReport, h.m_targets, tag);
    }

    // The reader's members, reading into `into` (`capacity` bytes).
    static usb::Reader reader(Handler& h, unsigned char* into, int capacity)
    {
        return usb::Reader{h,           h.m_fd,         into,          capacity,     h.m_reportSize,
                           h.m_readLen, h.m_lastReport, h.m_device_id, h.m_device_ep};
    }

    // readData: the input manager's forwarding gate, processData for every report.
    static int readData(Handler& h, const char* tag)
    {
        return usb::readReports(
            reader(h, h.m_packet, h.packetCapacity()), tag,
            [] { return usb::forwardIf(forwarding()); }, [&h] { h.processData(); });
    }

    // The report in m_packet as the decoders read it: the touch decision's value, the position.
    static int touchValue(Handler& h, const unsigned char* packet)
    {
        return h.m_targets.touchValue(packet, readLength(h));
    }
    static GfPoint position(Handler& h, const unsigned char* packet)
    {
        return h.m_targets.position(packet, readLength(h));
    }

    // --- handlers that make up releases (m_release, FakedRelease.h) ---

    // The constructor's and destructor's part: the release timer's callback does its work only
    // while the handler is entered (LiveHandlers), and stops with the handler.
    static void constructReleasing(Handler& h)
    {
        construct(h);
        LiveHandlers::enter(&h);
    }
    static void destroyReleasing(Handler& h)
    {
        // Waits for a release being made up on the timer's thread; none starts afterwards.
        LiveHandlers::remove(&h);
        h.timerStop(kTouchTimer);
    }

    // readData: the gate as above; each report is read into the hand-over's buffer and handed
    // over to m_packet and processData under its lock.
    static int readHandedOver(Handler& h, const char* tag)
    {
        FakedRelease& release = h.m_release;
        return usb::readReports(
            reader(h, release.handover.buffer(), static_cast<int>(release.handover.capacity())),
            tag, [] { return usb::forwardIf(forwarding()); },
            [&h, &release] {
                const size_t length = reportLength(h.m_readLen, h.packetCapacity());
                release.handover.decode(h.m_packet, length, [&h, &release, length] {
                    release.length = length;
                    release.faking = false;
                    h.processData();
                });
            });
    }

    // isTouchDown's timer: stopped at every decision, started again by a touch.
    static void restartReleaseTimer(Handler& h, bool down)
    {
        if (h.isTimerRunning(kTouchTimer))
            h.timerStop(kTouchTimer);
        if (down)
            h.timerStart(FakedRelease::kAfterMs, false, kTouchTimer);
    }

    // timerDone: the touch timer ran out, so the release is made up and decoded.
    static void fakeRelease(Handler& h, int timer)
    {
        if (timer != kTouchTimer)
            return;
        FakedRelease& release = h.m_release;
        LiveHandlers::whileAlive(&h, [&h, &release] {
            release.handover.fake([&h, &release] {
                // A touch report decoded since the timer ran out started it again: still
                // touching.
                if (h.isTimerRunning(kTouchTimer))
                    return;
                memset(h.m_packet, FakedRelease::kByte, FakedRelease::kLength);
                release.length = FakedRelease::kLength;
                release.faking = true;
                h.processData();
                release.faking = false;
            });
        });
    }

    // extractPosition: the report's position; the made-up release holds none of its own and
    // gets the last one.
    static GfPoint releasePosition(Handler& h, const unsigned char* packet)
    {
        FakedRelease& release = h.m_release;
        if (!release.faking)
            release.lastPosition = h.m_targets.position(packet, release.length);
        return release.lastPosition;
    }

private:
    static size_t readLength(const Handler& h)
    {
        return reportLength(h.m_readLen, h.packetCapacity());
    }
};

}  // namespace hid_default

// What the handlers have alike: the operations every USB plug-in class implements, deviceReady
// and local_handler (the ready flags and the report-descriptor watch), the steps, and the
// members m_driverReady (one flag per pass-through port, set once the PC fetched the report
// descriptor there) and m_targets. Leaves the class's declarations private.
#define TP_HID_DEFAULT_HANDLER(Class)                              \
    TP_USB_TOUCH_HANDLER_OPERATIONS(Class);                        \
    bool deviceReady(int port) override;                           \
    int local_handler(LECB* request, int* fds, int port) override; \
                                                                   \
private:                                                           \
    friend struct hid_default::Steps<Class>;                       \
    typedef hid_default::Steps<Class> Steps;                       \
                                                                   \
    uint8_t m_driverReady[4];                                      \
    hid_default::Targets m_targets
