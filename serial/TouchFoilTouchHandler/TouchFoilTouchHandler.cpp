/*
 * Turns the foil's stream of raw channel levels into touches. readData splits each block it reads
 * into frames at 0x00 bytes and hands every complete set of 64 levels to _processSample. While a
 * baseline phase runs, _processSample only lowers each channel's baseline, and re-reads the
 * threshold on the phase's fourth frame. After that, it evaluates both axes against the baseline
 * and calls processData. isTouchDown and extractPosition answer from the state the last frame left
 * behind, not from the packet they are given. enterCalibrationMode, or 900 evaluated frames ending
 * on an untouched one, start a new phase.
 */
#include "serial/TouchFoilTouchHandler/TouchFoilTouchHandler.h"

#include "util/Logger.h"
#include "serial/SerialLine/SerialLine.h"
#include "serial/TouchFoilTouchHandler/TouchFoilSignal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TouchFoilTouchHandler::TouchFoilTouchHandler(const char* device)
    : ZorlanTouchHandler(device, CS8 | CREAD | CLOCAL, B19200, 1, 3),
      m_inFrame(false),
      m_threshold(touchfoil::kDefaultThreshold),
      m_sampleCount(0),
      m_frameCount(0),
      m_sample(),
      m_sampleIndex(0),
      m_diff(),
      m_rxBuffer(),
      m_xValid(false),
      m_yValid(false),
      m_x(touchfoil::kNoPosition),
      m_y(touchfoil::kNoPosition)
{
    // A baseline of 255 gives way to the first frame's levels. Later phases do not refill it, so a
    // new phase can only lower a channel's baseline.
    std::memset(m_baseline, 255, sizeof m_baseline);
    initPanel(device);
}

TouchFoilTouchHandler::~TouchFoilTouchHandler() = default;

void TouchFoilTouchHandler::initPanel(const char* device)
{
    openPanel(device);
    // Drops anything queued on the port that was opened last.
    tcflush(m_fd, TCIOFLUSH);
}

void TouchFoilTouchHandler::openPanel(const char* device)
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "TouchFoilTouchHandler::openPanel()");
    // Failures are only logged; set-up goes on either way.
    switch (serial_line::makeRaw(m_fd, B19200 | CS8 | CREAD | CLOCAL, [] {})) {
    case serial_line::RawResult::GetFailed:
        Logger::Instance()->DiagnosticString(
            oidInput, 2, "TouchFoilTouchHandler::openPanel() - tcgetattr failed");
        break;
    case serial_line::RawResult::SetFailed:
        Logger::Instance()->DiagnosticString(
            oidInput, 2, "TouchFoilTouchHandler::openPanel() - tcsetattr failed");
        break;
    case serial_line::RawResult::Done:
        break;
    }
    int lines = 0;
    // A failed modem-line query is logged and does not stop the set-up.
    if (ioctl(m_fd, TIOCMGET, &lines) < 0)
        Logger::Instance()->DiagnosticString(
            oidInput, 3, "TouchFoilTouchHandler::openPanel() - ioctl: %s", std::strerror(errno));
    if (m_fd >= 0)
        close(m_fd);
    m_fd = openSerialPort(device, CS8 | CREAD | CLOCAL, B19200);
    Logger::Instance()->DiagnosticString(
        oidInput, 0, "TouchFoilTouchHandler::openPanel() - baud rate 0x%X", B19200);
}

int TouchFoilTouchHandler::readData()
{
    const int got = readn(m_fd, m_rxBuffer, sizeof m_rxBuffer);
    // A port that failed or ended has nothing more to give: say so, or the host would call
    // again at once, for ever.
    if (got <= 0)
        return 0;
    // The parse state lives in members, so a frame may span two reads. A 0x00 abandons a partial
    // frame, and bytes before the first start or after the 64th level are skipped.
    for (int i = 0; i < got; ++i) {
        const unsigned char byte = m_rxBuffer[i];
        if (byte == touchfoil::kFrameStart) {
            m_inFrame = true;
            m_sampleIndex = 0;
        } else if (m_inFrame && m_sampleIndex < touchfoil::kChannels) {
            m_sample[m_sampleIndex++] = byte;
            if (m_sampleIndex == touchfoil::kChannels)
                _processSample();
        }
    }
    // Any successful read returns 1, even one that completed no frame.
    return 1;
}

void TouchFoilTouchHandler::_processSample()
{
    // Baseline frames are never reported.
    if (m_sampleCount < touchfoil::kBaselineFrames) {
        ++m_sampleCount;
        for (int i = 0; i < touchfoil::kChannels; ++i)
            if (m_sample[i] < m_baseline[i])
                m_baseline[i] = m_sample[i];
        if (m_sampleCount == touchfoil::kThresholdFrame)
            _updateSensitivityThreshold();
        return;
    }
    for (int i = 0; i < touchfoil::kChannels; ++i)
        m_diff[i] = touchfoil::difference(m_sample[i], m_baseline[i]);
    const touchfoil::Axis x = touchfoil::evaluateAxis(m_diff, 0, m_threshold);
    const touchfoil::Axis y = touchfoil::evaluateAxis(m_diff, touchfoil::kFirstY, m_threshold);
    m_xValid = x.touched;
    m_yValid = y.touched;
    // A frame touched on only one axis leaves the last position in place, so a lift reports where
    // the finger was. Example: X differences 30, 60, 20 on channels 1-3 and Y differences 30, 60,
    // 20 on channels 40-42 give a divisor of 60. That yields X = 3 * 128 - 10 * 128 / 60 = 363 and
    // Y = 10 * 128 - 21 = 1259.
    if (m_xValid && m_yValid) {
        // One divisor serves both axes: the strength of the Y peak.
        const std::int32_t divisor = y.best == 0 ? 1 : y.best;
        m_x = static_cast<std::uint32_t>(touchfoil::interpolate(x.coarse, m_diff[x.evaluated - 1],
                                                                m_diff[x.evaluated + 1], divisor));
        m_y = static_cast<std::uint32_t>(touchfoil::interpolate(y.coarse, m_diff[y.evaluated - 1],
                                                                m_diff[y.evaluated + 1], divisor));
    }
    // Touched frames keep counting past 900. The first untouched frame after that starts the
    // phase, and that frame is still reported below.
    if (++m_frameCount >= touchfoil::kRebaselineFrames && !(m_xValid && m_yValid)) {
        m_sampleCount = 0;
        m_frameCount = 0;
    }
    processData();
}

void TouchFoilTouchHandler::_updateSensitivityThreshold()
{
    const int fd = ::open(touchfoil::kSensitivityPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Logger::Instance()->DiagnosticString(
            oidInput, 0, "TouchFoilTouchHandler::_updateSensitivityThreshold() - Error opening %s",
            touchfoil::kSensitivityPath);
        return;
    }
    // Only three characters are read, so "1234" gives 123.
    char text[touchfoil::kSensitivityChars];
    const ssize_t got = ::read(fd, text, sizeof text);
    if (got < 1) {
        Logger::Instance()->DiagnosticString(
            oidInput, 0,
            "TouchFoilTouchHandler::_updateSensitivityThreshold() - Error reading from %s",
            touchfoil::kSensitivityPath);
    } else {
        const int value = touchfoil::parseThreshold(text, static_cast<std::size_t>(got));
        // Zero, negative or unparsable values, and the current threshold again, are left without a
        // log line.
        if (value > 0 && value != m_threshold) {
            m_threshold = value;
            Logger::Instance()->DiagnosticString(
                oidInput, 0,
                "TouchFoilTouchHandler::_updateSensitivityThreshold() - Threshold set to %d",
                value);
        }
    }
    ::close(fd);
}

void TouchFoilTouchHandler::enterCalibrationMode()
{
    m_sampleCount = 0;  // the next frames form a new baseline
    CalibratedTouchHandler::enterCalibrationMode();
}

int TouchFoilTouchHandler::attachPassThrough(const char* device)
{
    // Returns 1 whatever the base call did.
    CalibratedTouchHandler::attachPassThrough(device);
    return 1;
}

int TouchFoilTouchHandler::detachPassThrough()
{
    return CalibratedTouchHandler::detachPassThrough();
}

bool TouchFoilTouchHandler::isTouchDown(const unsigned char*) { return m_xValid && m_yValid; }

GfPoint TouchFoilTouchHandler::extractPosition(const unsigned char*)
{
    // Both coordinates stay at 2000 until the first frame touched on both axes.
    return GfPoint(static_cast<std::int32_t>(m_x), static_cast<std::int32_t>(m_y));
}

TP_EXPORT_TOUCH_HANDLER(TouchFoilTouchHandler)
