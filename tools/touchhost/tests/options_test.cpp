/*
 * Table-driven checks of parseOptions. Each accepted command line must parse to an Options equal,
 * field by field, to the defaults with a few fields set. Each rejected line must fail with a
 * non-empty reason on a single line.
 */
#include "tools/touchhost/Options.h"

#include <gtest/gtest.h>

namespace {

using touchhost::Options;
using touchhost::parseOptions;

// One accepted argument list and the Options it must produce.
struct Accepted {
    std::vector<std::string> args;
    Options want;
};

TEST(TouchhostOptions, AcceptsWhatTheUsageShows)
{
    // Builds the expected value from a default Options, so every field the lambda leaves alone
    // must also keep its default after parsing.
    auto with = [](auto set) {
        Options o;
        set(o);
        return o;
    };
    const Accepted cases[] = {
        {{"EloTouchHandler", "/dev/ttyS0"},
         with([](Options& o) { o.plugin = "EloTouchHandler", o.device = "/dev/ttyS0"; })},
        {{"--plugin-dir", "/p", "--log", "input", "--log=phal", "--passthrough", "/dev/ttyGS0",
          "--baud", "19200", "--resolution", "800x480", "Elo", "/dev/ttyS1"},
         with([](Options& o) {
             // Both --log forms add categories in order, and "--opt value" is taken the same as
             // "--opt=value".
             o.plugin = "Elo", o.device = "/dev/ttyS1", o.pluginDir = "/p";
             o.logCategories = {"input", "phal"}, o.passthrough = "/dev/ttyGS0";
             o.baud = 19200, o.width = 800, o.height = 480;
         })},
        {{"--emulate", "EloTouchHandler"},
         with([](Options& o) { o.plugin = "EloTouchHandler", o.emulate = true; })},
        {{"--list-emulators"}, with([](Options& o) { o.listEmulators = true; })},
        {{"--list-emulators=usb"},
         with([](Options& o) { o.listEmulators = true, o.listKind = "usb"; })},
        {{"--emulate", "--pc", "--forward", "--all", "EloIntelliTouchDefaultUsbHandler"},
         with([](Options& o) {
             o.plugin = "EloIntelliTouchDefaultUsbHandler", o.emulate = true;
             o.pc = true, o.forward = true, o.all = true;
         })},
        {{"--replay", "elo.hid", "--fast"},
         with([](Options& o) { o.replay = "elo.hid", o.fast = true; })},
        {{"--replay=elo.hid", "--pc-script", "vendor.pc", "ZorlanIRTouchHandler"},
         with([](Options& o) {
             // With --replay, a plug-in name alone is accepted; adding a device as well is
             // rejected in the next test.
             o.replay = "elo.hid", o.plugin = "ZorlanIRTouchHandler";
             o.pcScript = "vendor.pc", o.pc = true;  // a script brings the PC
         })},
        {{"--hidraw", "/dev/hidraw0"}, with([](Options& o) { o.hidraw = "/dev/hidraw0"; })},
        {{"--hidraw=/dev/hidraw1", "--uinput", "ZorlanDefaultUsbHandler"}, with([](Options& o) {
             o.hidraw = "/dev/hidraw1", o.plugin = "ZorlanDefaultUsbHandler", o.uinput = true;
         })},
        {{"--uinput=Kiosk screen", "--calibration", "elo.cal", "EloTouchHandler", "/dev/ttyS0"},
         with([](Options& o) {
             o.plugin = "EloTouchHandler", o.device = "/dev/ttyS0";
             // --uinput=NAME both turns uinput on and names the device.
             o.uinput = true, o.uinputName = "Kiosk screen", o.calibrationFile = "elo.cal";
         })},
        {{"--calibrate", "--resolution", "800x480", "EloTouchHandler", "/dev/ttyS0"},
         with([](Options& o) {
             o.plugin = "EloTouchHandler", o.device = "/dev/ttyS0", o.width = 800;
             // --calibrate without --calibration gets the file touchhost.cal.
             o.height = 480, o.calibrate = true, o.calibrationFile = "touchhost.cal";
         })},
        {{"--resolution=65535X1", "--", "--odd-name", "dev"}, with([](Options& o) {
             // After "--", a dash-led word is taken as the plug-in; an upper-case X also separates
             // the resolution, and 65535 is the largest side accepted, since 65536 is refused in
             // the next test.
             o.plugin = "--odd-name", o.device = "dev", o.width = 65535, o.height = 1;
         })},
    };
    // Every Options field is compared here, so a field added to Options goes unchecked until a
    // line for it is added.
    for (const Accepted& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Options o;
        std::string error;
        // ASSERT returns from the whole test, so the cases after one that fails to parse are not
        // run.
        ASSERT_TRUE(parseOptions(c.args, o, error)) << error;
        EXPECT_EQ(o.plugin, c.want.plugin);
        EXPECT_EQ(o.device, c.want.device);
        EXPECT_EQ(o.pluginDir, c.want.pluginDir);
        EXPECT_EQ(o.passthrough, c.want.passthrough);
        EXPECT_EQ(o.logCategories, c.want.logCategories);
        EXPECT_EQ(o.baud, c.want.baud);
        EXPECT_EQ(o.width, c.want.width);
        EXPECT_EQ(o.height, c.want.height);
        EXPECT_EQ(o.emulate, c.want.emulate);
        EXPECT_EQ(o.listEmulators, c.want.listEmulators);
        EXPECT_EQ(o.listKind, c.want.listKind);
        EXPECT_EQ(o.replay, c.want.replay);
        EXPECT_EQ(o.pcScript, c.want.pcScript);
        EXPECT_EQ(o.all, c.want.all);
        EXPECT_EQ(o.fast, c.want.fast);
        EXPECT_EQ(o.pc, c.want.pc);
        EXPECT_EQ(o.forward, c.want.forward);
        EXPECT_EQ(o.hidraw, c.want.hidraw);
        EXPECT_EQ(o.uinput, c.want.uinput);
        EXPECT_EQ(o.uinputName, c.want.uinputName);
        EXPECT_EQ(o.calibrate, c.want.calibrate);
        EXPECT_EQ(o.calibrationFile, c.want.calibrationFile);
    }
}

TEST(TouchhostOptions, RejectsMistakesWithAReason)
{
    // Each list fails for one reason: a missing or extra positional argument, a bad number (zero,
    // negative, non-digit, overflowing), a malformed or out-of-range resolution, an option without
    // its value or with an empty one, a value given to a flag, an unknown option or list kind, or
    // options that cannot go together.
    const std::vector<std::string> cases[] = {
        {},
        {"EloTouchHandler"},
        {"a", "b", "c"},
        {"--emulate", "EloTouchHandler", "/dev/ttyS0"},
        {"--baud", "0", "a", "b"},
        {"--baud", "-9600", "a", "b"},
        {"--baud", "96OO", "a", "b"},
        {"--baud", "99999999999999999999", "a", "b"},
        {"--resolution", "800", "a", "b"},
        {"--resolution", "0x480", "a", "b"},
        {"--resolution", "65536x1", "a", "b"},
        {"--resolution", "800x", "a", "b"},
        {"--log"},
        {"--log=", "a", "b"},
        {"--emulate=yes", "a"},
        {"--frobnicate", "a", "b"},
        {"--list-emulators=all"},
        {"--replay", "elo.hid", "--emulate", "EloIntelliTouchDefaultUsbHandler"},
        {"--replay", "elo.hid", "ZorlanIRTouchHandler", "/dev/usb0"},
        {"--replay="},
        {"--pc-script"},
        {"--fast=yes", "--replay", "elo.hid"},
        {"--hidraw"},
        {"--hidraw", "/dev/hidraw0", "--replay", "elo.hid"},
        {"--hidraw", "/dev/hidraw0", "--emulate", "ZorlanIRTouchHandler"},
        {"--hidraw", "/dev/hidraw0", "--pc"},
        {"--hidraw", "/dev/hidraw0", "ZorlanIRTouchHandler", "/dev/usb0"},
        {"--uinput=", "a", "b"},
        {"--calibrate=yes", "a", "b"},
        {"--calibrate", "--uinput", "a", "b"},
        {"--calibration", "a", "b"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        Options o;
        std::string error;
        // EXPECT rather than ASSERT, so every case is checked even after one fails.
        EXPECT_FALSE(parseOptions(args, o, error));
        EXPECT_FALSE(error.empty());
        // main prints the reason inside a single stderr line, so it must hold no newline.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
