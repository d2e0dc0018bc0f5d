/*
 * Loads the plug-ins named in a comma-separated list and puts the host's logger and timers into
 * the state a fuzz run needs.
 */
#include "fuzz/support/Harness.h"

#include <sstream>

#include "host/TimerService.h"
#include "util/Logger.h"

namespace fuzzsupport {

std::vector<std::shared_ptr<host::Plugin>> loadPlugins(const char* list)
{
    std::vector<std::shared_ptr<host::Plugin>> plugins;
    std::istringstream names(list);
    std::string name;
    while (std::getline(names, name, ',')) {
        // Empty names from ",," or a trailing comma are skipped.
        if (name.empty())
            continue;
        std::string error;
        std::shared_ptr<host::Plugin> p = host::Plugin::load(name, TP_PLUGIN_DIR, &error);
        if (!p) {
            fprintf(stderr, "fuzz: cannot load %s: %s\n", name.c_str(), error.c_str());
            // Ends with exit status 1, not through fail()'s abort().
            exit(1);
        }
        plugins.push_back(p);
    }
    return plugins;
}

void setUpHost()
{
    Logger::Instance()->setMask(oidAll);
    host::TimerService::instance().setManual(true);
}

}  // namespace fuzzsupport
