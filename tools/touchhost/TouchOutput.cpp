/*
 * Carries a run's touches from the handler to the printer and, when asked, through a calibration
 * onto a uinput screen, or records a new calibration instead. prepare loads the calibration file
 * and hands it over, start fixes the from and to ranges in m_map and creates the device and its
 * event writer, bind applies the calibration or enters calibration mode, and finish settles the
 * exit status. In calibration mode a watcher thread polls the handler and, once three touches are
 * in, writes the file and ends the process at once. m_shown is used by both the watcher and
 * finish, and finish touches it only after joining the thread.
 */
#include "tools/touchhost/TouchOutput.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "contract/CalibratedTouchHandler.h"
#include "contract/LocalInfo.h"
#include "host/CalibrationStore.h"
#include "tools/touchhost/Uinput.h"

namespace touchhost {

namespace {

// Ranges print as 'min-max', for example 0-4095.
std::string rangeText(const Range& r)
{
    return std::to_string(r.min) + "-" + std::to_string(r.max);
}

std::string point(const GfPoint& p)
{
    return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
}

}  // namespace

TouchOutput::TouchOutput(const Options& options) : m_options(options)
{
    // Until start runs, the printer has no screen map; start replaces it when touches go to a
    // screen.
    m_printer.reset(new TouchPrinter(options.all));
}

TouchOutput::~TouchOutput()
{
    // Stopping and joining the watcher keeps it from using this object after destruction; it
    // checks m_stop every 10 ms.
    m_stop = true;
    if (m_watcher.joinable())
        m_watcher.join();
}

bool TouchOutput::prepare(std::string& error)
{
    // Calibrating makes a new file instead of reading one, and without a file name there is
    // nothing to load; both cases succeed with m_calibrated false.
    if (m_options.calibrate || m_options.calibrationFile.empty())
        return true;
    std::ifstream in(m_options.calibrationFile, std::ios::binary);
    if (!in) {
        error = "cannot read " + m_options.calibrationFile;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    if (!parseCalibration(text.str(), m_calibration, why)) {
        const std::string line = "line ";
        error = why.compare(0, line.size(), line) == 0
                    ? m_options.calibrationFile + ":" + why.substr(line.size())
                    : m_options.calibrationFile + ": " + why;
        return false;
    }
    // The transform is handed to host::storeCalibration now; bind later has the handler call
    // readCalibration.
    host::storeCalibration(m_calibration.transform);
    // An explicit --resolution wins over the file's; only without one does the file's resolution
    // become the configured one.
    if (!m_options.width)
        LocalInfo::Instance()->setResolution(static_cast<unsigned short>(m_calibration.width),
                                             static_cast<unsigned short>(m_calibration.height));
    m_calibrated = true;
    return true;
}

bool TouchOutput::start(const std::string& plugin, const uint8_t* reportDescriptor, size_t length,
                        std::string& error)
{
    if (m_options.calibrate)
        return true;  // touches go to the calibration, none to the screen
    const LocalInfo* info = LocalInfo::Instance();
    const unsigned width = info->getHorizontalResolution(), height = info->getVerticalResolution();
    // With a calibration, positions arrive in pixels of the calibration's screen. Without one, the
    // raw range comes from the plug-in table, using the configured resolution read above, then
    // from the report descriptor, and otherwise falls back to 0-65535.
    if (m_calibrated) {
        m_map.from = screenAxes(m_calibration.width, m_calibration.height);
    } else if (!knownRawRange(plugin, width, height, m_map.from) &&
               !descriptorRange(reportDescriptor, length, m_map.from)) {
        m_map.from = Axes();  // 0-65535
    }
    // Without --resolution the output range equals the input range, so scale only rounds and
    // clamps. Example: a 0-4095 input with --resolution 800 480 gives outputs of 0-799 and 0-479.
    m_map.to = m_options.width ? screenAxes(m_options.width, m_options.height) : m_map.from;
    // Mapped output is used when there is a calibration or a uinput device; otherwise the map-less
    // printer made in the constructor stays.
    m_screen = m_calibrated || m_options.uinput;
    if (m_options.uinput) {
        const std::string name =
            m_options.uinputName.empty() ? "touchhost " + plugin : m_options.uinputName;
        // A failed creation fails start, with create's message in error.
        m_uinput = UinputScreen::create(name, m_map.to, error);
        if (!m_uinput)
            return false;
        // TouchEvents holds a reference to the UinputScreen. m_uinput is declared before m_events,
        // so it is destroyed after it.
        m_events.reset(new TouchEvents(*m_uinput));
        m_map.events = m_events.get();
        std::fprintf(stderr, "touchhost: input device \"%s\" at %s: X %s, Y %s (from %s, %s)\n",
                     name.c_str(), m_uinput->node().empty() ? "?" : m_uinput->node().c_str(),
                     rangeText(m_map.to.x).c_str(), rangeText(m_map.to.y).c_str(),
                     rangeText(m_map.from.x).c_str(), rangeText(m_map.from.y).c_str());
        // udev and the desktop's input stack find a new device in a moment; touches made
        // before that would reach nobody.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (m_screen)
        m_printer.reset(new TouchPrinter(m_options.all, &m_map));
    return true;
}

// A null handler does nothing. With a loaded calibration the handler reads it; only in calibration
// mode does bind go on to enter calibration mode, print the three targets and start the watcher.
void TouchOutput::bind(CalibratedTouchHandler* handler)
{
    if (!handler)
        return;
    if (m_calibrated)
        handler->readCalibration();
    if (!m_options.calibrate)
        return;
    handler->enterCalibrationMode();
    const CalibratedTouchHandler::CalibrationData& data = handler->calibrationData();
    const LocalInfo* info = LocalInfo::Instance();
    Output::instance().line("calibrate: touch each target and lift, in turn, on the " +
                            std::to_string(info->getHorizontalResolution()) + "x" +
                            std::to_string(info->getVerticalResolution()) + " screen:");
    for (int i = 0; i < 3; ++i)
        Output::instance().line("calibrate: target " + std::to_string(i + 1) + " at " +
                                point(data.screen[i]));
    // m_handler is set before the thread starts, because progress reads it on the watcher.
    m_handler = handler;
    m_watcher = std::thread([this] { watchCalibration(); });
}

// Shows each reference touch as the framework records it; true once the third is in.
bool TouchOutput::progress()
{
    const int points = m_handler->calibrationPoints();
    // Prints only the touches not yet shown, at most three, so repeated polls print each touch
    // once.
    for (; m_shown < points && m_shown < 3; ++m_shown)
        Output::instance().line("calibrate: target " + std::to_string(m_shown + 1) +
                                " touched at raw " +
                                point(m_handler->calibrationData().raw[m_shown]));
    return points >= 3;
}

// Runs beside the reader. Once the third touch is in, it computes, writes the file and ends
// touchhost: the reader may be blocked on a device that has nothing more to say.
void TouchOutput::watchCalibration()
{
    // Polls every 10 ms until the destructor or finish sets m_stop.
    while (!m_stop) {
        if (progress()) {
            std::string error;
            const bool written = writeCalibration(error);
            if (!written)
                std::fprintf(stderr, "touchhost: %s\n", error.c_str());
            // _Exit neither flushes streams nor runs destructors, so buffered output is flushed
            // first. The exit status is 0 only when the file was written.
            std::fflush(nullptr);
            std::_Exit(written ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool TouchOutput::writeCalibration(std::string& error)
{
    CalibratedTouchHandler* handler = m_handler;
    // The handler leaves calibration mode first. The transform it results in is then read back
    // through host::storedCalibration, and a false from that is reported as touches that fix no
    // calibration.
    handler->exitCalibrationMode(true);
    Calibration c;
    if (!host::storedCalibration(c.transform)) {
        error =
            "the three touches do not fix a calibration (they lie on one line): "
            "calibrate again";
        return false;
    }
    // The file records the resolution configured now, together with the targets and raw touches
    // the handler kept.
    const LocalInfo* info = LocalInfo::Instance();
    c.width = info->getHorizontalResolution();
    c.height = info->getVerticalResolution();
    for (int i = 0; i < 3; ++i) {
        c.screen[i] = handler->calibrationData().screen[i];
        c.raw[i] = handler->calibrationData().raw[i];
    }
    const std::string& path = m_options.calibrationFile;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << formatCalibration(c);
    // Closing before the check makes a failure while flushing count as a write failure; trunc
    // replaces any older file.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    Output::instance().line("calibrate: written to " + path);
    return true;
}

int TouchOutput::finish(int status)
{
    // Outside calibration mode, or when bind never started the watcher, the status passes through
    // unchanged.
    if (!m_options.calibrate || !m_watcher.joinable())
        return status;
    // The watcher is stopped and joined before progress runs here, so m_shown and the handler are
    // used by only one thread.
    m_stop = true;
    m_watcher.join();
    // The third touch may have come just before the end.
    std::string error;
    if (progress()) {
        // On success the caller's status is kept, so a failure already in it still ends the run
        // with that status.
        if (writeCalibration(error))
            return status;
        std::fprintf(stderr, "touchhost: %s\n", error.c_str());
        return 1;
    }
    // m_shown counts the touches printed, which is how far the calibration got.
    std::fprintf(stderr,
                 "touchhost: the device ended after %d of the calibration's three touches\n",
                 m_shown);
    return 1;
}

}  // namespace touchhost
