// Loading plug-ins by name, creating handlers through their factories, and the errors a
// person sees when that fails.

#include <gtest/gtest.h>

#include <string>

#include "contract/USBTouchHandler.h"
#include "host/PluginLoader.h"

namespace {

// Folder holding the fixture plug-ins; every load by bare name below looks here, and expected
// paths and messages are built from it.
const std::string kDir = HOST_FIXTURE_DIR;

// Releasing the Plugin must not unload the library while a handler it created is still alive.
TEST(PluginLoader, CreatesASerialHandlerThatKeepsItsLibraryLoaded)
{
    std::string error;
    // Given a bare name and a folder, the loader joins them and appends ".so", as the path check
    // below shows.
    auto plugin = host::Plugin::load("FixtureSerial", kDir, &error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_TRUE(plugin->isSerial());
    EXPECT_FALSE(plugin->isUsb());
    EXPECT_EQ(plugin->path(), kDir + "/FixtureSerial.so");

    // Taken as a baseline so the count checks hold whatever handlers earlier tests left behind.
    const int live = HandlerRecord::liveHandlers();
    host::SerialHandlerPtr handler = plugin->createTouchHandler("/dev/null", &error);
    ASSERT_TRUE(handler) << error;
    EXPECT_EQ(HandlerRecord::liveHandlers(), live + 1);
    EXPECT_EQ(handler->packetLength(), 4);

    plugin.reset();  // the handler still holds the library
    // These calls run the plug-in's code after the Plugin is gone, so they only work if the
    // handler itself keeps the library mapped.
    EXPECT_EQ(handler->reset(), 1);
    DeviceInfoPtr none;
    // An empty DeviceInfoPtr is enough here; init succeeds because /dev/null could be opened as
    // the port.
    EXPECT_TRUE(handler->InitTouchHandler(none)) << "its port is open";
    handler.reset();
    EXPECT_EQ(HandlerRecord::liveHandlers(), live);
}

TEST(PluginLoader, CreatesAUsbHandler)
{
    std::string error;
    // A full path with an empty folder is taken as it stands.
    auto plugin = host::Plugin::load(kDir + "/FixtureUsb.so", "", &error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_TRUE(plugin->isUsb());
    host::UsbHandlerPtr handler = plugin->createUSBTouchHandler("/nonexistent/usb", &error);
    ASSERT_TRUE(handler) << error;
    // Creation succeeds even though the node cannot be opened; the handler then reports descriptor
    // -1.
    EXPECT_EQ(handler->descriptor(), -1);

    // Asking a USB-only plug-in for the other factory fails, and the message names the plug-in by
    // its full path.
    EXPECT_FALSE(plugin->createTouchHandler("/dev/null", &error));
    EXPECT_EQ(error,
              "plug-in " + kDir + "/FixtureUsb.so is not a serial plug-in (no CreateTouchHandler)");
}

// One failing load: the name passed, the text the error must start with, and text it must contain
// somewhere.
struct Failure {
    const char* name;
    const char* expectedStart;
    const char* expectedPart;
};

class PluginLoadFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(PluginLoadFailure, GivesOneClearLine)
{
    const Failure f = GetParam();
    std::string error;
    EXPECT_FALSE(host::Plugin::load(f.name, kDir, &error));
    // rfind from position 0 only matches at the start, so this is a starts-with check.
    EXPECT_EQ(error.rfind(f.expectedStart, 0), 0u) << error;
    EXPECT_NE(error.find(f.expectedPart), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Cases: no such file, a library exporting neither factory, a library with an unresolved symbol,
// and an empty name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PluginLoadFailure,
    ::testing::Values(Failure{"NoSuchPlugin",
                              "cannot load plug-in NoSuchPlugin: ", "NoSuchPlugin.so"},
                      Failure{"FixtureNoFactory", "plug-in FixtureNoFactory ",
                              "exports neither CreateTouchHandler nor CreateUSBTouchHandler"},
                      Failure{"FixtureUnresolved", "cannot load plug-in FixtureUnresolved: ",
                              "tpFixtureNobodyDefinesThis"},
                      Failure{"", "cannot load plug-in: ", "no name"}));

TEST(PluginLoader, DefaultFolderFollowsTheEnvironment)
{
    setenv("TP_PLUGIN_DIR", "/opt/touch/plugins", 1);
    EXPECT_EQ(host::defaultPluginDir(), "/opt/touch/plugins");
    // Unset again so later tests see the default; without the variable the folder is derived with
    // a "/../lib/touchpanel/plugins" suffix.
    unsetenv("TP_PLUGIN_DIR");
    const std::string dir = host::defaultPluginDir();
    EXPECT_NE(dir.find("/../lib/touchpanel/plugins"), std::string::npos) << dir;
}

}  // namespace
