#pragma once
// Where touchhost's touches land on a screen: the ranges positions come in and go out in, the
// calibration file, and the input events of an absolute single-touch screen.
//
// A touch's screen position is the framework's calibrated one (CalibratedTouchHandler). With
// a calibration it is in pixels of the screen the calibration was made on; without one it is
// the controller's raw position. Either way it is scaled linearly onto the input device's
// ranges (rounded, clamped): 0 to WIDTH-1 and 0 to HEIGHT-1 of --resolution, or, without
// --resolution, the range it comes in.

#include <stdint.h>

#include <string>

#include "contract/GfPoint.h"

namespace touchhost {

struct Range {
    int32_t min = 0;
    int32_t max = 65535;
    bool operator==(const Range& o) const { return min == o.min && max == o.max; }
};

struct Axes {
    Range x, y;
};

// `v` of range `from` on range `to`: linear, rounded to the nearest, clamped to `to`.
int32_t scale(int32_t v, Range from, Range to);

// The screen's ranges for a resolution: 0 to width-1, 0 to height-1.
Axes screenAxes(unsigned width, unsigned height);

// The raw coordinate range of a serial or USB plug-in whose controller format fixes one (the
// bits a coordinate has on the wire); `width` and `height` are the configured resolution,
// which some controllers' positions are scaled to. False when the format does not say.
bool knownRawRange(const std::string& plugin, unsigned width, unsigned height, Axes& axes);

// The logical ranges of the first Generic Desktop X and Y input fields of a HID report
// descriptor; false when it declares neither (a vendor-defined layout).
bool descriptorRange(const uint8_t* descriptor, size_t length, Axes& axes);

// A three-touch calibration as touchhost keeps it in a small text file:
//
//   touchhost-calibration 1
//   resolution 800 480
//   transform A B C D E F            screen = (A*x + B*y + C, D*x + E*y + F)
//   point SX SY RX RY                three lines: a target and the raw touch that hit it
//
// '#' starts a comment; blank lines are ignored. The points are a record of how the
// calibration was made; the transform is what is applied.
struct Calibration {
    unsigned width = 0, height = 0;
    double transform[6] = {1, 0, 0, 0, 1, 0};
    GfPoint screen[3], raw[3];
};

std::string formatCalibration(const Calibration& c);
// False with one line in `error` ("line N: why", or what is missing).
bool parseCalibration(const std::string& text, Calibration& c, std::string& error);

// Receives the input events of the touch screen (a uinput device, or a test's record).
class EventWriter {
public:
    virtual ~EventWriter() = default;
    virtual void event(uint16_t type, uint16_t code, int32_t value) = 0;
};

// The events of an absolute single-touch screen: every touch report gives ABS_X and ABS_Y
// (BTN_TOUCH 1 first when the touch starts) and one SYN_REPORT; the end of a touch gives
// its position, BTN_TOUCH 0 and one SYN_REPORT. An end while nothing is touched gives nothing.
class TouchEvents {
public:
    explicit TouchEvents(EventWriter& writer) : m_writer(writer) {}
    void report(bool down, const GfPoint& position);

private:
    EventWriter& m_writer;
    bool m_touching = false;
};

}  // namespace touchhost
