#pragma once
// What every harness that runs plug-ins sets up once: the plug-ins it may pick from, loaded
// for the whole run (a plug-in unloaded between inputs would take the coverage counters the
// fuzzer reads with it), the Logger formatting every line (so that each message's arguments
// are exercised), and the host's timers on manual time (they fire only when a harness moves
// time on, on its own thread).

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "host/PluginLoader.h"

namespace fuzzsupport {

// Loads every plug-in named in `list` (comma-separated) from the build's plug-in folder;
// a plug-in that does not load ends the program, since the harness would silently skip it.
std::vector<std::shared_ptr<host::Plugin>> loadPlugins(const char* list);

// Logger: every category enabled. Timers: manual.
void setUpHost();

// A broken promise of the code under test: says what was broken and ends the run as a crash.
[[noreturn]] inline void fail(const char* what)
{
    fprintf(stderr, "fuzz: %s\n", what);
    fflush(stderr);
    abort();
}

}  // namespace fuzzsupport
