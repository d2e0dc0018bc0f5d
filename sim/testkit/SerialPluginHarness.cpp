/*
 * Runs a loaded plug-in's handler against a pty. The harness registers the pty's slave with the
 * line interposer, sets the case's controller lines, loads the plug-in and creates handlers on the
 * slave path. ReaderThread calls readData in a loop on its own thread, recording each result,
 * until a 0 comes on a hung-up descriptor. join polls a done flag and ends the whole program if
 * the reader outlives the timeout. finish ends a session in order: wait until every byte is
 * consumed, hang up, join.
 */
#include "sim/testkit/SerialPluginHarness.h"

#include "contract/ZorlanTouchHandler.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tp::testkit {

// TP_PLUGIN_DIR is supplied by the build.
std::string pluginDir() { return TP_PLUGIN_DIR; }

// m_thread is the last member declared, so every other member is initialised before run() starts
// on it.
ReaderThread::ReaderThread(ZorlanTouchHandler& handler, sim::PtyLine* line)
    : m_handler(handler), m_line(line), m_thread([this] { run(); })
{
}

ReaderThread::~ReaderThread()
{
    // Already joined through join or finish, so there is nothing left to do.
    if (!m_thread.joinable())
        return;
    // Hanging up lets readData return 0 so the loop can end; join then ends the program if it
    // still does not.
    if (!m_done && m_line)
        m_line->hangUp();
    join();
}

void ReaderThread::run()
{
    for (;;) {
        int r = m_handler.readData();
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_results.push_back(r);
        }
        // The result is recorded before the hang-up check, so the final 0 appears in results().
        if (r == 0 && sim::hungUp(m_handler.descriptor()))
            break;
    }
    m_done = true;
}

bool ReaderThread::join(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // std::thread has no timed join, so the flag is polled every 5 ms.
    while (!m_done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!m_done) {
        // A handler that keeps reading a line that is gone would hang its host; there is no
        // way to stop it from here, so say so and end the program.
        ADD_FAILURE() << "readData still running " << timeout.count()
                      << " ms after the line hung up";
        std::fprintf(stderr, "reader did not end after hang-up; giving up\n");
        std::fflush(nullptr);
        // fflush(nullptr) writes out all buffered output first, because _Exit skips normal exit
        // processing, including the destructor of the still-running thread.
        std::_Exit(1);
    }
    m_thread.join();
    return true;
}

std::vector<int> ReaderThread::results() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_results;
}

SerialPluginHarness::SerialPluginHarness(const std::string& plugin, int inputLines)
    : m_line(std::make_unique<sim::PtyLine>())
{
    // The slave is registered with the interposer and given its input lines before the plug-in
    // loads or any handler opens the port.
    m_lines = std::make_unique<InterposedLine>(m_line->slavePath());
    LineInterposer::setInputLines(m_line->slavePath(), inputLines);
    std::string error;
    m_plugin = host::Plugin::load(plugin, pluginDir(), &error);
    if (!m_plugin)
        ADD_FAILURE() << "cannot load " << plugin << ": " << error;
}

SerialPluginHarness::~SerialPluginHarness() = default;

host::SerialHandlerPtr SerialPluginHarness::create()
{
    if (!m_plugin)
        return nullptr;
    std::string error;
    host::SerialHandlerPtr h = m_plugin->createTouchHandler(m_line->slavePath().c_str(), &error);
    if (!h)
        ADD_FAILURE() << m_plugin->name() << " factory gave no handler: " << error;
    return h;
}

bool SerialPluginHarness::finish(ReaderThread& reader)
{
    // The hang-up follows even when the wait fails, so the reader can still end.
    bool consumed = m_line->waitConsumed();
    EXPECT_TRUE(consumed) << "the handler did not read everything the controller sent";
    m_line->hangUp();
    // join() is evaluated first, so the reader is joined even when consumed is false.
    return reader.join() && consumed;
}

}  // namespace tp::testkit

namespace tp::testkit {

std::vector<int> SerialPluginHarness::play(ZorlanTouchHandler& handler, const sim::Bytes& stream)
{
    // The reader starts before anything is sent, so every byte arrives while readData is running.
    ReaderThread reader(handler, m_line.get());
    m_line->send(stream);
    finish(reader);
    // Taken after finish has joined the reader, so the list is complete.
    return reader.results();
}

}  // namespace tp::testkit
