#pragma once
// What touchhost prints on standard output, one whole line at a time from any thread, flushed
// at once: whoever watches the output sees each touch as it happens.
//
// Touch lines: "down X Y" for every touch report, "up X Y" once when a touch ends (raw
// controller units); a release while nothing is touched prints nothing. With `all`, every
// decision the framework reports is printed as it comes. With a screen, " -> X Y" follows:
// the position on the screen (the calibrated one, scaled to the screen's ranges), which the
// screen's touch events (uinput) carry too.

#include <cstdio>
#include <mutex>
#include <string>

#include "host/TouchSink.h"
#include "tools/touchhost/Screen.h"

namespace touchhost {

class Output {
public:
    static Output& instance()
    {
        static Output output;
        return output;
    }
    void line(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    std::mutex m_lock;
};

// The screen a touch lands on: the ranges its position comes in and those of the screen, and
// the screen's events (null: printed only).
struct ScreenMap {
    Axes from, to;
    TouchEvents* events = nullptr;
    GfPoint map(const GfPoint& p) const
    {
        return GfPoint(scale(p.x, from.x, to.x), scale(p.y, from.y, to.y));
    }
};

class TouchPrinter : public host::TouchSink {
public:
    explicit TouchPrinter(bool all, const ScreenMap* screen = nullptr)
        : m_all(all), m_screen(screen)
    {
    }

    void touch(const host::TouchReport& t) override
    {
        // Delivery is serialised by the host: m_touching needs no lock.
        const bool print = m_all || t.down || m_touching;
        m_touching = t.down;
        std::string text;
        if (m_screen) {
            const GfPoint p = m_screen->map(t.screen);
            if (m_screen->events)
                m_screen->events->report(t.down, p);
            text = " -> " + std::to_string(static_cast<int>(p.x)) + " " +
                   std::to_string(static_cast<int>(p.y));
        }
        if (!print)
            return;
        Output::instance().line(std::string(t.down ? "down " : "up ") +
                                std::to_string(static_cast<int>(t.raw.x)) + " " +
                                std::to_string(static_cast<int>(t.raw.y)) + text);
    }

private:
    bool m_all;
    const ScreenMap* m_screen;
    bool m_touching = false;
};

}  // namespace touchhost
