#pragma once
// Time that a test drives, so that a handler's pauses and reply waits do not make it sleep.
//
// A program that links the test kit defines poll(), select() and gettimeofday() itself, the
// way the line interposer defines ioctl(); plug-ins loaded into the program bind to these
// definitions through ordinary symbol resolution. In real time (the default) every call goes
// straight to the real one. In driven time:
//
//   - a pure pause (poll or select on no descriptors, as mdelay does) returns as soon as the
//     controllers of quiet lines have taken what was sent them and answered it, as they would
//     have during the pause, and driven time moves on by its length;
//   - a wait for input on a line declared quiet (QuietLine) with nothing to read returns a
//     time-out at once, driven time moving on by what was left of it, provided nothing can
//     still come: the line's controller, if it has one, is idle and has taken every byte the
//     handler sent. Otherwise the wait waits for real, bounded by its own time-out;
//   - every other call (waits on other descriptors, waits without a time-out) is the real one.
//
//   tp::testkit::DrivenTime driven;                  // for this test
//   tp::testkit::QuietLine quiet(h.device());        // no controller: nothing will come
//   auto handler = h.create();                       // its 2-second reply waits end at once
//
// gettimeofday() gives the real time of day unless a test fixes it (setTimeOfDay); a fixed
// time of day moves on with driven time. clock_gettime() is left alone: a wait cut short
// returns at once, so no caller needs to read driven time to see it end, whereas a steady
// clock that jumped would throw out every deadline the kernel measures on its own clock
// (condition variables, the host's timer thread, the test's own waits).

#include <memory>
#include <string>
#include <vector>

namespace tp::testkit {

class TestClock {
public:
    static void setDriven(bool driven);
    static bool driven();

    // Driven time in milliseconds: what the waits cut short would have taken, added up.
    static long long now();
    // The pure pauses cut short since the last call (the latest 4096 of them), oldest first,
    // in milliseconds. Recording them allocates nothing.
    static std::vector<long> takePauses();

    // gettimeofday() answers `seconds` (and moves on with driven time) until clearTimeOfDay().
    static void setTimeOfDay(long seconds);
    static void clearTimeOfDay();
};

// Driven time while it lives; the mode before is restored when it goes.
class DrivenTime {
public:
    DrivenTime();
    ~DrivenTime();
    DrivenTime(const DrivenTime&) = delete;
    DrivenTime& operator=(const DrivenTime&) = delete;

private:
    bool m_wasDriven;
};

// Declares, while it lives, that nothing arrives on the line whose handler end is `device`
// (the path the handler opened; recognised by device number, so a port that is closed and
// reopened stays quiet) unless the party on the far end is busy.
//
// A controller that answers what the handler sends passes its end of the line as
// `controllerFd` (the pty master): bytes waiting there are a command it has not read yet, so
// the line is not quiet. It marks itself busy from the moment it sees bytes to read until its
// answer has been written (a pty shows written bytes to a poll on the other end at once); a
// wait on the line looks at the controller's queue, then at whether it is busy, then at the
// handler's end again, so an answer on its way is never mistaken for silence.
//
// Without a controller, a test that writes to the line by hand marks the line busy while it
// plays (setBusy), so that the handler's waits stay real.
class QuietLine {
public:
    explicit QuietLine(const std::string& device, int controllerFd = -1);
    ~QuietLine();
    QuietLine(const QuietLine&) = delete;
    QuietLine& operator=(const QuietLine&) = delete;

    void setBusy(bool busy);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace tp::testkit
