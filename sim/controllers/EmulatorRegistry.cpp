/*
 * Keeps two name-to-factory tables, one for serial emulators and one for USB emulators. The
 * registration objects made at static initialisation fill them. The create calls look a plug-in
 * class up in its own table and build a fresh emulator on each call. names() merges the keys of
 * both tables.
 */
#include "sim/controllers/EmulatorRegistry.h"

#include "sim/controllers/UsbEmulator.h"

#include <algorithm>
#include <map>

namespace tp::sim {

namespace {

// Built on first use, so registrations from any translation unit's static initialisers work.
std::map<std::string, EmulatorFactory>& table()
{
    static std::map<std::string, EmulatorFactory> emulators;
    return emulators;
}

// A separate table, so that create and createUsb each hand back their own emulator type.
std::map<std::string, UsbEmulatorFactory>& usbTable()
{
    static std::map<std::string, UsbEmulatorFactory> emulators;
    return emulators;
}

}  // namespace

void EmulatorRegistry::addUsb(const std::string& pluginClass, UsbEmulatorFactory factory)
{
    // A second registration under the same class replaces the first.
    usbTable()[pluginClass] = factory;
}

std::unique_ptr<UsbControllerEmulator> EmulatorRegistry::createUsb(const std::string& pluginClass)
{
    auto it = usbTable().find(pluginClass);
    // An unknown class gives null rather than an error.
    return it == usbTable().end() ? nullptr : it->second();
}

void EmulatorRegistry::add(const std::string& pluginClass, EmulatorFactory factory)
{
    table()[pluginClass] = factory;
}

std::unique_ptr<ControllerEmulator> EmulatorRegistry::create(const std::string& pluginClass)
{
    auto it = table().find(pluginClass);
    return it == table().end() ? nullptr : it->second();
}

std::vector<std::string> EmulatorRegistry::names()
{
    std::vector<std::string> all;
    for (const auto& entry : table())
        all.push_back(entry.first);
    for (const auto& entry : usbTable())
        all.push_back(entry.first);
    // A class registered in both tables appears twice, side by side after sorting.
    std::sort(all.begin(), all.end());
    return all;
}

}  // namespace tp::sim
