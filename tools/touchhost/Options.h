#pragma once
// touchhost's command line.
//
//   touchhost [options] PLUGIN DEVICE     run PLUGIN.so on the serial port DEVICE
//   touchhost [options] --emulate PLUGIN  run it against its emulated controller on a pty
//   touchhost [options] --replay FILE [PLUGIN]   play a hid-recorder file as a USB device
//   touchhost [options] --hidraw NODE [PLUGIN]   bind a Linux PC's HID device (/dev/hidrawN)
//   touchhost --list-emulators[=serial|usb]   the plug-in classes that have an emulator
//
// Options (also as --name=value): --plugin-dir DIR, --log NAME (repeatable), --passthrough
// DEVICE, --baud N, --resolution WxH, --all, --fast, --pc, --pc-script FILE, --forward,
// --uinput[=NAME], --calibrate, --calibration FILE, --help.

#include <string>
#include <vector>

namespace touchhost {

struct Options {
    std::string plugin;
    std::string device;
    std::string pluginDir;    // empty: the default folders
    std::string passthrough;  // empty: none
    std::string replay;       // a hid-recorder file; empty: none
    std::string hidraw;       // a hidraw node; empty: none
    std::string pcScript;     // requests for the emulated PC; empty: the plug-in's own
    std::vector<std::string> logCategories;
    unsigned int baud = 0;                 // 0: not given
    unsigned short width = 0, height = 0;  // 0 x 0: not given
    bool emulate = false;
    bool all = false;      // print every decision, not only touches and the end of each
    bool fast = false;     // replay without the recording's timing
    bool pc = false;       // an emulated PC on pass-through port 0
    bool forward = false;  // the input manager forwards raw reports to the PC
    bool listEmulators = false;
    std::string listKind;  // with listEmulators: "serial" or "usb"; empty: both
    bool help = false;
    bool uinput = false;          // touches also drive a Linux input device
    std::string uinputName;       // its name; empty: "touchhost <plug-in>"
    bool calibrate = false;       // three-touch calibration, written to calibrationFile
    std::string calibrationFile;  // loaded (or, with calibrate, written); empty: none
};

// Where --calibrate writes when --calibration does not say.
extern const char* const kDefaultCalibrationFile;

// Parses argv[1..]; on a mistake returns false with a one-line explanation in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

const char* usage();

}  // namespace touchhost
