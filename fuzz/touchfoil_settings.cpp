// The TouchFoil sensitivity file ("/opt/touch/touchfoilsensitivity.cf"), read by the real
// plug-in: the input is the file. The handler is fed the frames of an untouched panel until it
// re-reads the file (the fourth baseline frame), then frames touched ever harder, so that the
// threshold read decides which of them are touches. The parser also reads the whole input,
// beyond the few characters the handler takes.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "contract/ZorlanTouchHandler.h"
#include "fuzz/support/ControllerLine.h"
#include "fuzz/support/Harness.h"
#include "serial/TouchFoilTouchHandler/TouchFoilSignal.h"

namespace {

std::shared_ptr<host::Plugin> g_plugin;
std::vector<uint8_t> g_stream;

void frame(std::vector<uint8_t>& out, int rise)
{
    out.push_back(touchfoil::kFrameStart);
    for (int i = 0; i < touchfoil::kChannels; ++i) {
        const bool peak = i == 9 || i == 40;
        const bool side = i == 8 || i == 10 || i == 39 || i == 41;
        out.push_back(static_cast<uint8_t>(0x40 + (peak ? rise : side ? rise / 2 : 0)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!fuzzline::open())
        fuzzsupport::fail("no pty for the controller's line");
    fuzzsupport::setUpHost();
    g_plugin = fuzzsupport::loadPlugins("TouchFoilTouchHandler").at(0);
    for (int i = 0; i < touchfoil::kBaselineFrames; ++i)
        frame(g_stream, 0);
    for (int rise : {4, 12, 20, 40, 80, 120, 160, 0})
        frame(g_stream, rise);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)touchfoil::parseThreshold(reinterpret_cast<const char*>(data), size);

    fuzzline::setFile(touchfoil::kSensitivityPath, data, size);
    fuzzline::answer(nullptr, 0);
    std::string error;
    host::SerialHandlerPtr handler =
        g_plugin->createTouchHandler(fuzzline::controllerPath(), &error);
    if (!handler)
        fuzzsupport::fail("the factory gave no handler");
    fuzzline::play(g_stream.data(), g_stream.size());
    while (handler->readData() != 0) {
    }
    handler.reset();
    fuzzline::clearFiles();
    return 0;
}
