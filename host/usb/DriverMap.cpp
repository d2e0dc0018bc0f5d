#include "host/usb/DriverMap.h"

#include <fstream>
#include <sstream>

namespace host {
namespace usb {

bool DriverMap::load(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        std::istringstream fields(line.substr(0, hash));
        std::string name, plugin, extra;
        if (!(fields >> name))
            continue;  // blank or comment
        if (!(fields >> plugin) || (fields >> extra)) {
            if (error)
                *error = path + ":" + std::to_string(number) +
                         ": expected '<table name> <plug-in> [# reason]'";
            return false;
        }
        m_plugins[name] = plugin;
    }
    return true;
}

void DriverMap::add(const std::string& tableName, const std::string& plugin)
{
    m_plugins[tableName] = plugin;
}

std::string DriverMap::plugin(const std::string& tableName) const
{
    auto it = m_plugins.find(tableName);
    return it == m_plugins.end() ? std::string() : it->second;
}

}  // namespace usb
}  // namespace host
