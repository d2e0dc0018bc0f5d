#ifndef HOST_USB_HIDRECORDING_H
#define HOST_USB_HIDRECORDING_H

// Recordings of a HID device in the text format of hid-tools' hid-recorder, so that a
// controller recorded on any Linux PC can be played against the plug-ins:
//
//   I: <bus> <vendor> <product>            hex ids of the device
//   R: <length> <bytes...>                 the report descriptor, hex bytes
//   E: <seconds>.<micros> <length> <bytes...>   one report and when it came
//   D: <index>                             the device the following lines are about
//
// Other lines (N:, P:, comments) are ignored; only device 0 is kept.

#include <stdint.h>

#include <string>
#include <vector>

namespace host {
namespace usb {

struct RecordedReport {
    uint64_t microseconds = 0;  // since the recording started
    std::vector<uint8_t> bytes;
};

struct HidRecording {
    unsigned bus = 0;
    uint16_t vendor = 0;
    uint16_t product = 0;
    std::vector<uint8_t> descriptor;
    std::vector<RecordedReport> reports;
};

// Parses `text`. False with one line in *error: naming the line number ("line 7: ...") when a
// line is malformed, or saying what is missing when the recording has no I: or R: line for
// device 0.
bool parseHidRecording(const std::string& text, HidRecording& recording, std::string* error);

// Reads and parses the file at `path`; *error starts with the path ("path:7: ...",
// "path: no 'I:' line ...", "path: cannot read").
bool readHidRecording(const std::string& path, HidRecording& recording, std::string* error);

}  // namespace usb
}  // namespace host

#endif
