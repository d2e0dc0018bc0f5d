// The host's map from the touch-driver table's driver names to plug-in files: the file format,
// and the map that ships beside the plug-ins against the table that ships with it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <set>

#include "host/usb/DriverMap.h"
#include "host/usb/DriverTableLibrary.h"

namespace {

using host::usb::DriverMap;

// A file with `text` that goes away with the object.
class TempFile {
public:
    explicit TempFile(const std::string& text)
    {
        char name[] = "/tmp/usb_driver_map_test_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        m_path = name;
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~TempFile() { unlink(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

TEST(DriverMap, ReadsNamesAndPluginsPastCommentsBlanksAndCarriageReturns)
{
    TempFile file(
        "# table name   plug-in   reason\n"
        "\n"
        "   \t\n"
        "ZorlanDefaultUsbHandler   ZorlanDefaultUsbHandler   # same name\n"
        "Zorlan_595A_0001\tZorlanIRTouchHandler#no blank before the reason\r\n"
        "Zorlan_0596_0001 ZorlanUSBNECTouch\n"
        "Elsewhere /opt/plugins/Elsewhere.so   # a path is a plug-in too\n"
        "  # an indented comment\n");
    DriverMap map;
    std::string error;
    ASSERT_TRUE(map.load(file.path(), &error)) << error;
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.plugin("ZorlanDefaultUsbHandler"), "ZorlanDefaultUsbHandler");
    EXPECT_EQ(map.plugin("Zorlan_595A_0001"), "ZorlanIRTouchHandler");
    EXPECT_EQ(map.plugin("Zorlan_0596_0001"), "ZorlanUSBNECTouch");
    EXPECT_EQ(map.plugin("Elsewhere"), "/opt/plugins/Elsewhere.so");
    EXPECT_EQ(map.plugin("Zorlan_0B8C_0038"), "");
    EXPECT_EQ(map.plugin(""), "");
}

TEST(DriverMap, AMalformedLineIsAnErrorNamingItsLine)
{
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"ZorlanDefaultUsbHandler", "expected '<table name> <plug-in> [# reason]'"},
        {"ZorlanDefaultUsbHandler  # no plug-in", "expected"},
        {"Zorlan_0596_0001 ZorlanUSBNECTouch because it answers ExII", "expected"},
        {"Zorlan_595A_0001 ZorlanDefaultUsbHandler", "Zorlan_595A_0001 is mapped twice (line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TempFile file(std::string("# map\nZorlan_595A_0001 ZorlanIRTouchHandler\n\n") + c.line +
                      "\nZorlan_0B8C_0038 ZorlanSmartHandlerID250\n");
        DriverMap map;
        std::string error;
        EXPECT_FALSE(map.load(file.path(), &error));
        EXPECT_EQ(error.rfind(file.path() + ":4: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }

    DriverMap map;
    std::string error;
    EXPECT_FALSE(map.load("/nonexistent/touch-driver-plugins.map", &error));
    EXPECT_EQ(error, "cannot read /nonexistent/touch-driver-plugins.map");
}

// The table library the host loads, the way the registry's own tests load it.
std::unique_ptr<DriverTableLibrary> tableLibrary()
{
    return std::make_unique<DriverTableLibrary>(TP_BINARY_DIR "/lib/libsupported-touch-drivers.so");
}

TEST(DriverMap, TheShippedMapNamesAPluginForEveryDriverOfTheTableAndNothingElse)
{
    auto library = tableLibrary();
    ASSERT_TRUE(library->ok()) << library->error();
    std::unique_ptr<ZorlanSupportedTouchDrivers> table(library->create());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->numDevices(), 34);

    // The copy beside the plug-ins is the one the host reads.
    for (const std::string& path : {std::string(TP_SOURCE_DIR "/registry/") + DriverMap::fileName(),
                                    std::string(TP_PLUGIN_DIR "/") + DriverMap::fileName()}) {
        SCOPED_TRACE(path);
        DriverMap map;
        std::string error;
        ASSERT_TRUE(map.load(path, &error)) << error;
        std::set<std::string> drivers;
        for (int row = 0; row < table->numDevices(); ++row) {
            const char* driver = table->getDriver(row);
            ASSERT_NE(driver, nullptr) << "row " << row;
            drivers.insert(driver);
            const std::string plugin = map.plugin(driver);
            EXPECT_FALSE(plugin.empty()) << "row " << row << ": " << driver;
            // Plug-ins are named by class, the way the loader finds them.
            EXPECT_EQ(plugin.find_first_of("/. \t"), std::string::npos) << plugin;
        }
        EXPECT_EQ(map.plugin(table->getDefaultDriver()), "ZorlanDefaultUsbHandler");
        // Every line of the map serves some row: a stale name would hide a renamed driver.
        EXPECT_EQ(map.size(), drivers.size());
    }
}

}  // namespace
