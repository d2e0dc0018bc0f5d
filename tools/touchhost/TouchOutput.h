#pragma once
// What touchhost does with a handler's touches, the same for serial and USB runs: prints them,
// puts them on a uinput touch screen (--uinput), maps them through a calibration file
// (--calibration) or makes one (--calibrate).
//
//   TouchOutput out(options);
//   if (!out.prepare(error)) ...          // before the plug-in: reads --calibration FILE
//   ...                                   // the plug-in bound (USB: attached, not yet read)
//   if (!out.start(plugin, descriptor, length, error)) ...   // ranges; the uinput device
//   host::setTouchSink(&out.sink());
//   out.bind(handler);                    // the calibration applied, or calibration begun
//   ...                                   // the run
//   status = out.finish(status);          // an unfinished calibration fails the run

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tools/touchhost/Options.h"
#include "tools/touchhost/Output.h"
#include "tools/touchhost/Screen.h"

class CalibratedTouchHandler;

namespace touchhost {

class UinputScreen;

class TouchOutput {
public:
    explicit TouchOutput(const Options& options);
    ~TouchOutput();

    // Reads the calibration file (unless calibrating) and hands it to the framework; the
    // configured resolution becomes the file's when --resolution did not set one.
    bool prepare(std::string& error);
    // Settles the ranges (the plug-in's raw range, from its controller format or the touch
    // interface's report descriptor, else 0-65535) and creates the uinput device.
    bool start(const std::string& plugin, const uint8_t* reportDescriptor, size_t length,
               std::string& error);
    host::TouchSink& sink() { return *m_printer; }
    // Applies the calibration to `handler`, or starts calibrating it.
    void bind(CalibratedTouchHandler* handler);
    // The run's exit status once it has ended, called while the handler still lives: a
    // calibration still short of touches is a failure (one line on standard error).
    int finish(int status);

private:
    bool progress();
    void watchCalibration();
    bool writeCalibration(std::string& error);

    const Options& m_options;
    bool m_calibrated = false;
    Calibration m_calibration;
    ScreenMap m_map;
    bool m_screen = false;
    std::unique_ptr<UinputScreen> m_uinput;
    std::unique_ptr<TouchEvents> m_events;
    std::unique_ptr<TouchPrinter> m_printer;
    CalibratedTouchHandler* m_handler = nullptr;
    int m_shown = 0;  // reference touches shown so far
    std::thread m_watcher;
    std::atomic<bool> m_stop{false};
};

}  // namespace touchhost
