// The Zytronics settings file ("/opt/touch/calfile": glass type and sensitivity), read by the
// real plug-in: the input is the file. The handler is created, finds the file there (and so
// leaves it alone), and reads it when its settings timer runs out, sending the controller
// what changed. The parser also reads the whole input, beyond what the handler takes.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "contract/ZorlanTouchHandler.h"
#include "fuzz/support/ControllerLine.h"
#include "fuzz/support/Harness.h"
#include "host/TimerService.h"
#include "serial/ZytronicsTouchHandler/ZytronicsProtocol.h"

namespace {
std::shared_ptr<host::Plugin> g_plugin;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!fuzzline::open())
        fuzzsupport::fail("no pty for the controller's line");
    fuzzsupport::setUpHost();
    g_plugin = fuzzsupport::loadPlugins("ZytronicsTouchHandler").at(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zytronics::Settings s;
    if (zytronics::parseSettings(std::string(reinterpret_cast<const char*>(data), size), s) &&
        !zytronics::parseSettings(zytronics::formatSettings(s), s))
        fuzzsupport::fail("the settings written out do not read back");

    fuzzline::setFile(zytronics::kSettingsPath, data, size);
    fuzzline::answer(nullptr, 0);
    std::string error;
    host::SerialHandlerPtr handler =
        g_plugin->createTouchHandler(fuzzline::controllerPath(), &error);
    if (!handler)
        fuzzsupport::fail("the factory gave no handler");
    host::TimerService::instance().advance(zytronics::kSettingsDelayMs);
    handler.reset();
    fuzzline::clearFiles();
    return 0;
}
