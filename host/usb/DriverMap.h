#ifndef HOST_USB_DRIVERMAP_H
#define HOST_USB_DRIVERMAP_H

// The host's map from the driver names of the supported touch-driver table to plug-in files
// (touch-driver-plugins.map beside the plug-ins): one line per table name,
//
//   <table name>  <plug-in>  # why
//
// blank lines and lines starting with '#' ignored.

#include <map>
#include <string>

namespace host {
namespace usb {

class DriverMap {
public:
    static const char* fileName() { return "touch-driver-plugins.map"; }

    // Reads `path`. False with one line in *error (naming the line) when it cannot be read, a
    // line is not "<name> <plug-in> [# reason]" or names a table name a second time.
    bool load(const std::string& path, std::string* error);
    void add(const std::string& tableName, const std::string& plugin);

    // The plug-in of `tableName`; empty when the map does not name it.
    std::string plugin(const std::string& tableName) const;
    size_t size() const { return m_plugins.size(); }

private:
    std::map<std::string, std::string> m_plugins;
};

}  // namespace usb
}  // namespace host

#endif
