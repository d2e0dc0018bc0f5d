/*
 * Builds a map from driver-table names to plug-in files, either from a text file or by direct
 * calls, and answers lookups by name. Looking up a name that is not mapped gives an empty string.
 */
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
    std::map<std::string, int> lineOf;  // where each name of this file was mapped
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Everything from '#' on is dropped. With no '#', npos makes substr keep the whole line.
        const size_t hash = line.find('#');
        std::istringstream fields(line.substr(0, hash));
        std::string name, plugin, extra;
        if (!(fields >> name))
            continue;  // blank or comment
        // A line needs exactly two words: "name" alone or "name plugin extra" fails.
        if (!(fields >> plugin) || (fields >> extra)) {
            if (error)
                *error = path + ":" + std::to_string(number) +
                         ": expected '<table name> <plug-in> [# reason]'";
            return false;
        }
        // A second line for a name would silently override the first one's choice.
        const auto first = lineOf.emplace(name, number);
        if (!first.second) {
            if (error)
                *error = path + ":" + std::to_string(number) + ": " + name +
                         " is mapped twice (line " + std::to_string(first.first->second) + ")";
            return false;
        }
        // Duplicates are only caught within one file, so a name from an earlier load or add is
        // overwritten here. A failed load keeps the lines it had already taken.
        m_plugins[name] = plugin;
    }
    return true;
}

// Replaces any existing mapping without complaint.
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
