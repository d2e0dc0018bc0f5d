#pragma once
// The serial harnesses' set-up: the controller's line served from the input, the host, and
// every serial plug-in of the tree (TP_FUZZ_SERIAL_PLUGINS), loaded once for the run.

#include <stdint.h>

#include <memory>
#include <vector>

#include "fuzz/support/ControllerLine.h"
#include "fuzz/support/Harness.h"

namespace fuzzsupport {

inline std::vector<std::shared_ptr<host::Plugin>>& serialPlugins()
{
    static std::vector<std::shared_ptr<host::Plugin>> p;
    return p;
}

// For LLVMFuzzerInitialize; a harness without its line or its plug-ins ends the run.
inline void setUpSerialPlugins(const char* list)
{
    if (!fuzzline::open())
        fail("no pty for the controller's line");
    setUpHost();
    serialPlugins() = loadPlugins(list);
    if (serialPlugins().empty())
        fail("no serial plug-ins");
}

// The plug-in an input's choice byte picks.
inline const host::Plugin& serialPlugin(uint8_t choice)
{
    return *serialPlugins()[choice % serialPlugins().size()];
}

}  // namespace fuzzsupport
