#pragma once
// What the SMART HID handlers share, written once over a row per handler (Model): binding with
// the pen-mode request, the reader loop, the touch decision and position by the report layout
// (SmartHidReport.h), and keeping the PC's driver from switching the controller back: once pen
// mode is set, the PC's class SET_REPORT requests are answered here and never reach the
// controller.
//
// The handlers glue these to their members through smart::Steps (SmartHidHandler.h).

#include <stddef.h>
#include <stdint.h>

#include "contract/DeviceInfoPtr.h"
#include "contract/GfPoint.h"
#include "contract/LECB.h"
#include "usb/SmartHidCommon/SmartHidReport.h"
#include "usb/UsbCommon/ReaderLoop.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"

namespace smart {

struct Model {
    const char* tag;                    // "[tag] ..." in the handler's lines
    const char* localHandlerSignature;  // how local_handler names itself in the ready line
    Layout layout;
    bool logsPosition;   // "[tag] raw touch input x=%x, y=%x" at every position
    bool logsTouchByte;  // "data[1] = %x" at every touch-down
    bool verbose;        // the Podium's lines: pen-mode set-up, errno before a read failure,
                         // the binding line at level 0 instead of a debug line
};

// clang-format off
constexpr Model kSmartBuildA = {
    "ZORLAN_SMART_DRIVER", "virtual int ZorlanSmartHandler::local_handler(LECB*, int*, int)",
    kBuildA, true, false, false};
constexpr Model kSmartBuildB = {
    "ZORLAN_SMART_DRIVER", "virtual int ZorlanSmartHandler::local_handler(LECB*, int*, int)",
    kBuildB, false, false, false};
constexpr Model kSmartID250 = {
    "ZORLAN_SMART_DRIVER", "virtual int ZorlanSmartHandlerID250::local_handler(LECB*, int*, int)",
    kID250, true, true, false};
constexpr Model kSmartPodium = {
    "ZORLAN_SMARTPODIUM_DRIVER",
    "virtual int ZorlanSmartPodiumHandler::local_handler(LECB*, int*, int)",
    kPodium, false, false, true};
// clang-format on

// "[tag] Creating Smart/HIDish touch handler", the factory's line.
void logCreation(const Model& m);

// The binding steps: the device, its id and touch endpoint, the report size, and the line
// that names them. False (nothing changed) for a device without a port record.
bool bind(const Model& m, const DeviceInfoPtr& device, DeviceInfoPtr& bound, int32_t& deviceId,
          int32_t& endpoint, uint32_t& reportSize);

// Sends the pen-mode request to the controller. What the controller answers is not looked
// at: the handler counts as in pen mode either way.
void sendPenMode(const Model& m, ZorlanRawUSBDevice& device);

// The touch decision and the position of a report the layout decodes, with the model's lines.
bool touchDown(const Model& m, const unsigned char* report);
GfPoint position(const Model& m, const unsigned char* report);

// A release faked in `packet` when the controller stopped reporting: `bytes` bytes of 0x31,
// which no layout reads as touching, around the coordinates of the last touch (which `bytes`
// must cover), so that the touch ends where it was.
void fakeRelease(const Layout& l, unsigned char* packet, size_t bytes);

// passthru_handler: once pen mode is set, a class SET_REPORT from the PC is acknowledged here
// (1) and never reaches the controller, whose mode the PC's driver would change. Anything
// else, and everything before pen mode is set, is the host's (0).
int interceptSetReport(LECB* request, const int* fds, bool penMode);

// "errno = %d" before a read failure's line, for the models that log it.
void logReadErrno(const Model& m, int error);

// The reader loop (usb::readReports): keeps a copy of every report and posts it for the PC
// unless thin pass-through is on, and calls decode(length) for each report of the touch
// report id that holds the layout's bytes (a shorter one would be decoded from what an earlier
// report left behind).
template <class Decode>
int readReports(const Model& m, const usb::Reader& reader, const bool& thinPassthru, Decode decode)
{
    return usb::readReports(
        reader, m.tag, [&] { return usb::forwardOrKeep(!usb::loadFlag(thinPassthru)); },
        [&] {
            if (decodes(m.layout, reader.into, reader.readLen))
                decode(reader.readLen);
        },
        [&](int error) { logReadErrno(m, error); });
}

}  // namespace smart
