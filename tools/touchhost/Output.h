#pragma once
// What touchhost prints on standard output, one whole line at a time from any thread, flushed
// at once: whoever watches the output sees each touch as it happens.
//
// Touch lines: "down X Y" for every touch report, "up X Y" once when a touch ends (raw
// controller units); a release while nothing is touched prints nothing. With `all`, every
// decision the framework reports is printed as it comes.

#include <cstdio>
#include <mutex>
#include <string>

#include "host/TouchSink.h"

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

class TouchPrinter : public host::TouchSink {
public:
    explicit TouchPrinter(bool all) : m_all(all) {}

    void touch(const host::TouchReport& t) override
    {
        // Delivery is serialised by the host: m_touching needs no lock.
        const bool print = m_all || t.down || m_touching;
        m_touching = t.down;
        if (!print)
            return;
        Output::instance().line(std::string(t.down ? "down " : "up ") +
                                std::to_string(static_cast<int>(t.raw.x)) + " " +
                                std::to_string(static_cast<int>(t.raw.y)));
    }

private:
    bool m_all;
    bool m_touching = false;
};

}  // namespace touchhost
