/*
 * Turns touchhost's argument list into an Options record and provides the usage text. parseOptions
 * first makes one pass that sorts flags, valued options and positional words, then checks how they
 * combine. --help and --list-emulators end the checks early. --replay and --hidraw allow an
 * optional PLUGIN; otherwise PLUGIN and DEVICE are required, or PLUGIN alone with --emulate.
 * parseCount and parseResolution check the numbers. A false return carries a one-line message in
 * error, and Options may already be partly filled.
 */
#include "tools/touchhost/Options.h"

#include <cerrno>
#include <cstdlib>

namespace touchhost {

namespace {

// A decimal number within [1, max]; rejects signs, blanks and trailing characters.
bool parseCount(const std::string& text, unsigned long max, unsigned long& value)
{
    // The digit-only check comes before strtoul, which would accept leading blanks and a sign;
    // "-5" or " 5" fails here.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    // errno catches values beyond unsigned long. Zero and anything above max are refused too, e.g.
    // "--baud 0" or a width of 65536.
    if (errno != 0 || v == 0 || v > max)
        return false;
    value = v;
    return true;
}

bool parseResolution(const std::string& text, Options& o)
{
    // The split is at the first x or X, so "800X600" works, while "800x600x2" fails because
    // "600x2" is not all digits.
    auto x = text.find_first_of("xX");
    unsigned long w = 0, h = 0;
    if (x == std::string::npos || !parseCount(text.substr(0, x), 65535, w) ||
        !parseCount(text.substr(x + 1), 65535, h))
        return false;
    o.width = static_cast<unsigned short>(w);
    o.height = static_cast<unsigned short>(h);
    return true;
}

}  // namespace

const char* const kDefaultCalibrationFile = "touchhost.cal";

const char* usage()
{
    return "usage: touchhost [options] PLUGIN DEVICE\n"
           "       touchhost [options] --emulate PLUGIN\n"
           "       touchhost [options] --replay FILE [PLUGIN]\n"
           "       touchhost [options] --hidraw NODE [PLUGIN]\n"
           "       touchhost --list-emulators[=serial|usb]\n"
           "options:\n"
           "  --plugin-dir DIR      where PLUGIN.so is looked for\n"
           "  --log NAME            enable a Logger category (repeatable), e.g. input\n"
           "  --passthrough DEVICE  attach DEVICE as the pass-through port to a PC\n"
           "  --baud N              the serial speed the panel is configured for\n"
           "  --resolution WxH      the display resolution the panel reports\n"
           "  --emulate             run PLUGIN against its emulated controller (serial or USB)\n"
           "  --replay FILE         play a hid-recorder recording as a USB touch device; without\n"
           "                        PLUGIN the supported touch-driver table chooses, as on the "
           "panel\n"
           "  --fast                replay without the recording's timing\n"
           "  --hidraw NODE         bind the HID device of a Linux hidraw node (/dev/hidrawN) as\n"
           "                        the panel binds a USB touch controller; without PLUGIN the\n"
           "                        touch-driver table chooses. Runs until the device goes away\n"
           "  --pc                  an emulated PC on pass-through port 0 (USB): it enumerates "
           "the\n"
           "                        device, then sends the plug-in's PC requests\n"
           "  --pc-script FILE      the PC sends FILE's requests instead, one a line, hex:\n"
           "                        bmRequestType bRequest wValue wIndex wLength [data...]\n"
           "  --forward             the input manager forwards raw reports to the PC\n"
           "  --all                 print every decision, not only touches and their end\n"
           "  --uinput[=NAME]       the touches also drive a touch screen of this PC's input\n"
           "                        system (/dev/uinput): absolute X and Y, 0 to WIDTH-1 and\n"
           "                        0 to HEIGHT-1 of --resolution, else the controller's range\n"
           "  --calibration FILE    map touches through the calibration in FILE\n"
           "  --calibrate           three-touch calibration against --resolution: shows where to\n"
           "                        touch, writes --calibration FILE (default touchhost.cal)\n"
           "  --list-emulators[=serial|usb]\n"
           "                        list the plug-in classes that have an emulator (of a kind)\n"
           "Prints \"down X Y\" for every touch report and \"up X Y\" when a touch ends (raw\n"
           "controller units); with --uinput or --calibration \"-> X Y\" follows, the position\n"
           "on the screen. With --pc the PC's side follows, one line each:\n"
           "  pc TT RR VVVV IIII LLLL -> ack [data] (handler|host|device)  or  -> stall (...)\n"
           "  pc data HEX     bytes a plug-in wrote to the PC\n"
           "  pc report HEX   a report forwarded to the PC\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A word that does not start with "--" is positional, including "-" and "-x". A bare "--"
        // ends option parsing, and everything after it is positional even if it starts with "--".
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            if (arg == "--") {
                positional.insert(positional.end(), args.begin() + i + 1, args.end());
                break;
            }
            positional.push_back(arg);
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // The split is at the first '=', so the value may itself contain '='. inlineValue lets
        // flag refuse a value and lets take skip reading the next argument.
        auto eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // take advances i to use the next argument as the value, so the loop does not see it
        // again.
        auto take = [&]() {
            if (inlineValue)
                return true;
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        if (arg == "--emulate") {
            if (!flag(o.emulate))
                return false;
        } else if (arg == "--list-emulators") {
            // With no value, listKind stays empty, which means both kinds. "--list-emulators="
            // with an empty value is refused, since "" is neither serial nor usb.
            if (inlineValue && value != "serial" && value != "usb") {
                error = "--list-emulators=KIND takes serial or usb, not '" + value + "'";
                return false;
            }
            o.listEmulators = true;
            o.listKind = value;
        } else if (arg == "--help") {
            if (!flag(o.help))
                return false;
        } else if (arg == "--uinput") {
            // --uinput takes a name only inline. "--uinput NAME" leaves NAME as a positional word.
            if (inlineValue && value.empty()) {
                error = "--uinput=NAME needs a name";
                return false;
            }
            o.uinput = true;
            o.uinputName = value;
        } else if (arg == "--calibrate") {
            if (!flag(o.calibrate))
                return false;
        } else if (arg == "--all" || arg == "--fast" || arg == "--pc" || arg == "--forward") {
            bool& target = arg == "--all"    ? o.all
                           : arg == "--fast" ? o.fast
                           : arg == "--pc"   ? o.pc
                                             : o.forward;
            if (!flag(target))
                return false;
        } else if (arg == "--plugin-dir" || arg == "--log" || arg == "--passthrough" ||
                   arg == "--baud" || arg == "--resolution" || arg == "--replay" ||
                   arg == "--pc-script" || arg == "--hidraw" || arg == "--calibration") {
            if (!take())
                return false;
            // An empty value is refused whether it comes inline ("--log=") or as an empty next
            // argument.
            if (value.empty()) {
                error = arg + " needs a value";
                return false;
            }
            // Only --baud uses n.
            unsigned long n = 0;
            if (arg == "--plugin-dir") {
                o.pluginDir = value;
            } else if (arg == "--log") {
                o.logCategories.push_back(value);
            } else if (arg == "--passthrough") {
                o.passthrough = value;
            } else if (arg == "--replay") {
                // A repeated string option such as --replay keeps the last value; only --log
                // collects every one.
                o.replay = value;
            } else if (arg == "--hidraw") {
                o.hidraw = value;
            } else if (arg == "--calibration") {
                o.calibrationFile = value;
            } else if (arg == "--pc-script") {
                o.pcScript = value;
                // --pc-script switches on --pc, so it counts as --pc in the --hidraw check further
                // down.
                o.pc = true;
            } else if (arg == "--baud") {
                if (!parseCount(value, 4000000, n)) {
                    error =
                        "--baud needs a positive number of bits per second, not '" + value + "'";
                    return false;
                }
                o.baud = static_cast<unsigned int>(n);
            } else if (!parseResolution(value, o)) {
                error = "--resolution needs WIDTHxHEIGHT (1 to 65535 each), not '" + value + "'";
                return false;
            }
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Positional words and the combination checks are ignored here, so "touchhost --help" needs no
    // PLUGIN.
    if (o.help || o.listEmulators)
        return true;
    if (o.calibrate && o.uinput) {
        error = "--calibrate and --uinput exclude each other: calibrate first";
        return false;
    }
    // --calibrate without --calibration writes to the default file; an explicit --calibration
    // wins.
    if (o.calibrate && o.calibrationFile.empty())
        o.calibrationFile = kDefaultCalibrationFile;
    if (!o.replay.empty() || !o.hidraw.empty()) {
        // When --replay is absent this must be --hidraw, so the message names "--hidraw NODE".
        const std::string name = o.replay.empty() ? "--hidraw NODE" : "--replay FILE";
        if (!o.replay.empty() && !o.hidraw.empty()) {
            error = "--replay and --hidraw exclude each other";
            return false;
        }
        if (o.emulate) {
            // Cutting at the first space leaves just "--replay" or "--hidraw" for the message.
            error = name.substr(0, name.find(' ')) + " and --emulate exclude each other";
            return false;
        }
        if (!o.hidraw.empty() && o.pc) {
            error = "--hidraw takes no emulated PC (--pc, --pc-script)";
            return false;
        }
        // With --replay or --hidraw, at most one positional word is allowed, taken as PLUGIN; with
        // none, PLUGIN stays empty.
        if (positional.size() > 1) {
            error = name + " takes at most PLUGIN besides";
            return false;
        }
        if (!positional.empty())
            o.plugin = positional[0];
        return true;
    }
    // Otherwise the count must match exactly. For example, "touchhost p /dev/ttyS0 extra" has
    // three words and fails with "expected PLUGIN and DEVICE".
    std::size_t wanted = o.emulate ? 1 : 2;
    if (positional.size() != wanted) {
        error =
            o.emulate ? "--emulate takes PLUGIN alone (no DEVICE)" : "expected PLUGIN and DEVICE";
        return false;
    }
    o.plugin = positional[0];
    if (!o.emulate)
        o.device = positional[1];
    return true;
}

}  // namespace touchhost
