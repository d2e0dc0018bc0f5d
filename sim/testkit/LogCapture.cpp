/*
 * Collects each line the Logger passes to its subscriber under a mutex and parses only when asked:
 * lines() copies the raw list, messages() and levelOf() split each copied line into level and
 * message with splitLine, and count() works over messages(). The constructor enables the
 * categories and then subscribes; the destructor undoes the two in reverse order.
 */
#include "sim/testkit/LogCapture.h"

namespace tp::testkit {

namespace {

// "<time> [<thread>] <level padded to 5>:<message>\n": the header ends at the first ':'
// after the thread's closing bracket.
bool splitLine(const std::string& line, std::string& level, std::string& message)
{
    // A line without "] " is skipped by messages() and levelOf(). Example: "12:00 [main] Info
    // :ready\n" gives level "Info " trimmed to "Info" and message "ready".
    auto bracket = line.find("] ");
    if (bracket == std::string::npos)
        return false;
    // Searching only after the bracket skips the colons inside the time.
    auto colon = line.find(':', bracket + 2);
    if (colon == std::string::npos)
        return false;
    level = line.substr(bracket + 2, colon - bracket - 2);
    while (!level.empty() && level.back() == ' ')
        level.pop_back();
    message = line.substr(colon + 1);
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    return true;
}

}  // namespace

LogCapture::LogCapture(unsigned long categories) : m_categories(categories)
{
    Logger::Instance()->setMask(m_categories);
    Logger::Instance()->subscribe(this);
}

LogCapture::~LogCapture()
{
    Logger::Instance()->subscribe(nullptr);
    Logger::Instance()->clrMask(m_categories);
}

void LogCapture::diagString(char* line)
{
    std::lock_guard<std::mutex> g(m_lock);
    // A null line is kept as an empty string, which splitLine then rejects.
    m_lines.emplace_back(line ? line : "");
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_lines;
}

std::vector<std::string> LogCapture::messages() const
{
    std::vector<std::string> out;
    std::string level, message;
    // Parses a copy taken under the lock, so the lock is not held while parsing and lines written
    // meanwhile are not seen.
    for (const std::string& line : lines())
        if (splitLine(line, level, message))
            out.push_back(message);
    return out;
}

std::size_t LogCapture::count(const std::string& text) const
{
    std::size_t n = 0;
    for (const std::string& m : messages())
        if (m.find(text) != std::string::npos)
            ++n;
    return n;
}

std::string LogCapture::levelOf(const std::string& text) const
{
    std::string level, message;
    // The first match in capture order wins; empty when no line matches.
    for (const std::string& line : lines())
        if (splitLine(line, level, message) && message.find(text) != std::string::npos)
            return level;
    return {};
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_lines.clear();
}

}  // namespace tp::testkit
