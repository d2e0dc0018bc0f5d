#pragma once
// touchhost with a USB plug-in: the device is an emulated controller (--emulate) or a
// hid-recorder recording (--replay), plugged into the host's USB runtime on a simulated device
// node; --pc puts an emulated PC on pass-through port 0. The device is unplugged at the end of
// the stroke or the recording, which ends the plug-in's reader, and touchhost exits 0.

#include <string>

#include "tools/touchhost/Options.h"

namespace touchhost {

// Exit status: 0 after the device was played and unplugged; 1 when the plug-in, the device,
// the recording or the script could not be set up or read (one line on standard error); 2 for
// a malformed recording or script (one line naming the file and the line).
int runUsb(const Options& options, const std::string& pluginDir);

}  // namespace touchhost
