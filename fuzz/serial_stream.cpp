// Every serial plug-in's byte stream, through the real plug-in file: the handler is created on
// a line whose controller answers its set-up with bytes of the input and then streams the
// rest, read with readData until the line hangs up, as the host's reader does. Its timers
// then run out once, and it is deleted.
//
// Input:
//   byte 0     the plug-in: index into the serial plug-ins in name order (modulo their count)
//   byte 1     the line: bit 0 CTS, 1 carrier detect, 2 DSR, 3 ring (the controller's modem
//              lines), bit 4 its output never drains (CTS held low), bit 5 a hung-up line
//              fails reads with EIO rather than giving end of file, bit 6 a PC is attached
//              on the pass-through port before reading
//   byte 2     bits 0-2: bytes per read (0: as many as asked)
//   byte 3     N, then N bytes: what the controller answers while the handler is set up
//   the rest   the stream
//
// The plug-ins' fixed settings files are absent here (their contents are fuzzed through their
// plug-ins by touchfoil_settings and zytronics_settings); a PC attached here sends nothing
// (serial_pc hands the handlers its blocks).
//
// Besides the sanitizers, the harness holds readData to its promise: 0 or 1, and 0 once the
// line has hung up (a handler that keeps returning 1 without reading spins the host's reader
// for ever). Reading ends with the first 0 that took no byte.

#include <stddef.h>
#include <stdint.h>
#include <sys/ioctl.h>

#include "contract/ZorlanTouchHandler.h"
#include "fuzz/support/ControllerLine.h"
#include "fuzz/support/Harness.h"
#include "fuzz/support/SerialPlugins.h"
#include "host/TimerService.h"

namespace {

constexpr int kTimersRunOutMs = 31000;  // longer than any handler's timer
constexpr int kIdleCalls = 8;           // calls in a row that may report without reading

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::setUpSerialPlugins(TP_FUZZ_SERIAL_PLUGINS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const host::Plugin& plugin = fuzzsupport::serialPlugin(data[0]);
    fuzzline::Options line;
    line.inputLines = ((data[1] & 0x01) ? TIOCM_CTS : 0) | ((data[1] & 0x02) ? TIOCM_CAR : 0) |
                      ((data[1] & 0x04) ? TIOCM_DSR : 0) | ((data[1] & 0x08) ? TIOCM_RNG : 0);
    line.outputStuck = (data[1] & 0x10) != 0;
    line.hangUpWithError = (data[1] & 0x20) != 0;
    const bool attachPc = (data[1] & 0x40) != 0;
    line.chunk = data[2] & 0x07;
    size_t answerLength = data[3];
    data += 4;
    size -= 4;
    if (answerLength > size)
        answerLength = size;

    fuzzline::answer(data, answerLength, line);
    std::string error;
    host::SerialHandlerPtr handler = plugin.createTouchHandler(fuzzline::controllerPath(), &error);
    if (!handler)
        fuzzsupport::fail("the factory gave no handler");
    if (attachPc)
        handler->attachPassThrough(fuzzline::pcPath());

    fuzzline::play(data + answerLength, size - answerLength, line);
    int idle = 0;  // calls in a row that took no byte
    for (;;) {
        const size_t before = fuzzline::taken();
        const int r = handler->readData();
        if (r != 0 && r != 1)
            fuzzsupport::fail("readData returned neither 0 nor 1");
        const bool tookNothing = fuzzline::taken() == before;
        // A 0 that took nothing: the line has hung up or the port failed; nothing more comes.
        if (r == 0 && tookNothing)
            break;
        idle = tookNothing ? idle + 1 : 0;
        if (idle > kIdleCalls)
            fuzzsupport::fail(fuzzline::hungUp()
                                  ? "readData keeps returning 1 on a line that has hung up"
                                  : "readData keeps returning 1 without reading");
    }
    host::TimerService::instance().advance(kTimersRunOutMs);
    handler.reset();
    return 0;
}
