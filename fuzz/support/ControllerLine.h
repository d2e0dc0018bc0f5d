#pragma once
// The serial lines of a fuzz harness: the controller's port and the PC's pass-through port,
// each a real pty (so that line settings work as on a port) whose traffic is served here
// instead of by the kernel. The harness defines read(), write(), poll(), select(), ioctl(),
// tcgetattr(), tcsetattr(), tcdrain() and tcflush() itself; plug-ins loaded into it bind to these through ordinary
// symbol resolution, as they bind to the framework. A descriptor open on one of the two ptys
// (recognised by its device number, so a handler that reopens its port is still served):
//
//   read()            the controller's next bytes, from the fuzz input; once they are all
//                     taken the line has hung up (end of file, or EIO: see play())
//   write()           taken whole and counted; nothing is answered
//   poll(), select()  readable while bytes are left or once hung up (time-out when silent),
//                     always writable; a pure pause (no descriptors) returns at once, so a
//                     handler's delays and reply waits cost no time
//   ioctl()           the modem lines (TIOCMGET/BIS/BIC/SET) from a table, TIOCOUTQ and
//                     TIOCINQ from the model; everything else goes to the pty
//   tcgetattr(), tcsetattr()   the settings are kept with the line (a pty cannot take 7 data
//                     bits, which a serial port can)
//   tcdrain(), tcflush()   nothing to drain; a flush keeps the controller's bytes (they
//                     stand for what it sends after the flush)
//
// Every other descriptor goes to the C library. Opening a path under "/opt/touch/" (the
// plug-ins' fixed settings files) opens the contents given with setFile(), or fails with
// ENOENT; opening one for writing writes to /dev/null.

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace fuzzline {

// Opens the two ptys (once per process). False when the machine has none to give.
bool open();
const char* controllerPath();
const char* pcPath();

struct Options {
    bool hangUpWithError = false;  // a hung-up line fails reads with EIO instead of giving EOF
    size_t chunk = 0;              // at most this many bytes per read (0: as many as asked)
    int inputLines = 0;            // TIOCM_CTS, TIOCM_CAR, TIOCM_DSR, TIOCM_RNG
    bool outputStuck = false;      // the output queue never drains (a controller holding CTS)
};

// What the controller sends from now on: `size` bytes at `data` (kept by the caller until the
// next play()), then it hangs up. Also resets the modem lines to `options`.
void play(const uint8_t* data, size_t size, const Options& options = Options());
// As play(), but once the bytes are taken the controller falls silent instead of hanging up:
// waits for input time out (at once), and only a read that does not wait first sees the line
// as hung up (it could never return otherwise). For the replies a handler waits for while it
// is set up; play() the stream afterwards.
void answer(const uint8_t* data, size_t size, const Options& options = Options());
// True once every byte given to play() was read.
bool hungUp();
// Bytes read of those given to play().
size_t taken();
// Bytes handlers wrote to the controller's line since play().
size_t written();

// The contents of a fixed settings file (a path under /opt/touch/); clearFiles() makes them
// all absent again.
void setFile(const std::string& path, const uint8_t* data, size_t size);
void clearFiles();

}  // namespace fuzzline
