/*
 * Drives a Zytronics controller through the Zorlan base. The constructor sends the initialisation
 * bytes and resets the assumed settings to the defaults. It then creates the settings file if none
 * can be opened and arms the settings timer. When that timer fires, timerDone parses the file,
 * sends only the settings that differ from the assumed ones, and records them. isTouchDown and
 * extractPosition decode the status byte and the two split coordinates of each five-byte report.
 */
#include "serial/ZytronicsTouchHandler/ZytronicsTouchHandler.h"

#include "util/Logger.h"
#include "serial/ZytronicsTouchHandler/ZytronicsProtocol.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// What the controller is taken to have.
int g_currentGlassType = 0;
int g_currentSensitivity = 0;

// The settings file's text, at most `limit` bytes of it (the file is two short numbers).
std::string readText(std::FILE* file, std::size_t limit = 256)
{
    std::string text(limit, '\0');
    // The string is sized to `limit` first so fread has room, then shrunk to the bytes actually
    // read. A failed or empty read gives an empty string, which parseSettings rejects.
    text.resize(std::fread(&text[0], 1, limit, file));
    return text;
}

}  // namespace

ZytronicsTouchHandler::ZytronicsTouchHandler(const char* device)
    : ZorlanTouchHandler(device, CS8 | CREAD | CLOCAL, B9600, 5, 3)
{
    Logger::Instance()->DiagnosticString(oidInput, 1, "ZytronicsTouchHandler Constructor called");
    setTouchMode();
    // Any running settings timer is stopped first, so the thirty-second delay counts from this
    // construction.
    if (isTimerRunning(zytronics::kSettingsTimer))
        timerStop(zytronics::kSettingsTimer);
    timerStart(zytronics::kSettingsDelayMs, false, zytronics::kSettingsTimer);
}

ZytronicsTouchHandler::~ZytronicsTouchHandler()
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "destructor for Zytronics");
    timerStop(zytronics::kSettingsTimer);
}

void ZytronicsTouchHandler::setTouchMode()
{
    unsigned char command[sizeof zytronics::kInitCommand];
    std::memcpy(command, zytronics::kInitCommand, sizeof command);
    Logger::Instance()->DiagnosticString(oidInput, 0, "buf data array = %x ", command[0]);
    // The assumed settings are reset before anything is sent, as the controller is taken to be at
    // the defaults after initialisation. A file holding "e7 75" therefore sends nothing when the
    // timer fires.
    g_currentSensitivity = zytronics::kDefaultSensitivity;
    g_currentGlassType = zytronics::kDefaultGlassType;
    // writen's result only decides the log line; a short write still goes on to the file check
    // below.
    if (writen(m_fd, command, sizeof command) == static_cast<int>(sizeof command))
        Logger::Instance()->DiagnosticString(oidInput, 0, "initialize device similar to PC");

    const char* path = zytronics::kSettingsPath;
    if (std::FILE* file = std::fopen(path, "r")) {
        Logger::Instance()->DiagnosticString(oidInput, 0,
                                             "file already present, don't overwrite it fptr = %p",
                                             static_cast<void*>(file));
        std::fclose(file);
        return;
    }
    // Exclusive creation: a file that is there but could not be opened for reading keeps
    // what it holds.
    if (std::FILE* file = std::fopen(path, "wx")) {
        Logger::Instance()->DiagnosticString(oidInput, 0, "file not found, create it fptr = %p",
                                             static_cast<void*>(file));
        const std::string text = zytronics::formatSettings(
            {zytronics::kDefaultGlassType, zytronics::kDefaultSensitivity});
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
}

void ZytronicsTouchHandler::timerDone(int timer)
{
    if (timer != zytronics::kSettingsTimer)
        return;
    std::FILE* file = std::fopen(zytronics::kSettingsPath, "r");
    if (!file) {
        Logger::Instance()->DiagnosticString(oidInput, 0, "file read open failed");
        return;
    }
    zytronics::Settings s;
    const bool parsed = zytronics::parseSettings(readText(file), s);
    std::fclose(file);
    // A file that does not hold two numbers gives no settings: nothing is sent, and what
    // the controller is taken to have stays.
    if (!parsed) {
        Logger::Instance()->DiagnosticString(
            oidInput, 0, "settings file %s does not hold two numbers", zytronics::kSettingsPath);
        return;
    }
    // Each setting is compared with its assumed value, so one that matches sends nothing. For
    // example, "e9 75" sends only E9.
    if (s.glassType != g_currentGlassType) {
        if (zytronics::validGlassType(s.glassType)) {
            unsigned char byte = static_cast<unsigned char>(s.glassType);
            if (::write(m_fd, &byte, 1) != 1)
                Logger::Instance()->DiagnosticString(
                    oidInput, 0, "write glass type to device failed %s", std::strerror(errno));
        }
        // The assumed value is recorded even when it is out of range or the write failed. The same
        // file content is therefore not sent again: "f0 97" sends nothing now or later.
        g_currentGlassType = s.glassType;
    }
    if (s.sensitivity != g_currentSensitivity) {
        if (zytronics::validSensitivity(s.sensitivity)) {
            // Only the low byte is range-checked and sent. 0x175 passes and goes out as 75, while
            // g_currentSensitivity keeps 0x175.
            unsigned char byte = static_cast<unsigned char>(s.sensitivity & 0xFF);
            if (::write(m_fd, &byte, 1) != 1)
                Logger::Instance()->DiagnosticString(oidInput, 0,
                                                     "failed to write sensitivity data to device");
        }
        g_currentSensitivity = s.sensitivity;
    }
}

bool ZytronicsTouchHandler::isTouchDown(const unsigned char* packet)
{
    switch (packet[0]) {
    case zytronics::kTouching:
        return true;
    case zytronics::kNotTouching:
        return false;
    default:
        // A status other than C0 or 80 is logged and taken as not touching.
        Logger::Instance()->DiagnosticString(oidInput, 1, "default case, data[0] = %x", packet[0]);
        return false;
    }
}

GfPoint ZytronicsTouchHandler::extractPosition(const unsigned char* packet)
{
    // Bytes 1-2 give X and bytes 3-4 give Y, each as low + high * 128. For example, 10 02 gives 16
    // + 2 * 128 = 272.
    return GfPoint(zytronics::position(packet + 1), zytronics::position(packet + 3));
}

TP_EXPORT_TOUCH_HANDLER(ZytronicsTouchHandler)
