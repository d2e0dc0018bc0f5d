/*
 * Reads the Magnus controller's frames off the serial line and turns them into touches and
 * acknowledgements. Each readData first runs the start-up dialogue in InitPanel until that sets
 * m_initDone. It then takes one checksum-valid frame into m_packet through syncToController and
 * dispatches on its type byte. Coordinate frames set m_touching, which isTouchDown reports, and go
 * on to processData. Touch-status frames go to passthrough::followStatus together with
 * m_lastPacket, the copy extractPosition saves, and are then acknowledged; m_packet is shared by
 * all of these, so each frame is used before the next sync overwrites it.
 */
#include "serial/MagnusTouchHandler/MagnusTouchHandler.h"

#include "serial/MagnusTouchHandler/MagnusProtocol.h"
#include "serial/PassThroughCommon/ReleaseReplay.h"
#include "util/Logger.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
constexpr int kPacketSize = 32;  // m_packet and its saved copy
// syncToController writes up to frameSize bytes into m_packet, at most 17 when the low nibble is
// 14.
static_assert(magnus::kMaxFrame <= kPacketSize, "a whole frame is read into m_packet");
constexpr int kFifth = 1;
// The fourth controller-data frame of a run ends it unfinished, so at most three new-data commands
// go out per run.
constexpr int kControllerDataBudget = 4;  // controller-data frames one dialogue run takes
}  // namespace

MagnusTouchHandler::MagnusTouchHandler(const char* device)
    : ZorlanTouchHandler(device, CS8 | CREAD | CLOCAL, B19200, kPacketSize, kFifth),
      m_initDone(false),
      m_touching(false),
      m_lastPacket(new unsigned char[kPacketSize]())
{
    Logger::Instance()->DiagnosticString(oidInput, 0,
                                         "MagnusTouchHandler: Dynamic Load Version is %s", "v1.0");
}

MagnusTouchHandler::~MagnusTouchHandler() { delete[] m_lastPacket; }

bool MagnusTouchHandler::isChecksumValid(const unsigned char* data)
{
    return data != nullptr && magnus::checksumValid(data);
}

int MagnusTouchHandler::syncToController()
{
    // Only a short read ends this loop; a live but noisy line is read until some frame passes its
    // checksum.
    for (;;) {
        // A header first: both nibbles must tell the same length.
        do {
            if (readn(m_fd, m_packet, 1) < 1)
                return 0;
        } while (!magnus::validHeader(m_packet[0]));
        // The header alone fixes how many more bytes are read, e.g. 0xB4 gives 4 + 3 = 7, so a bad
        // frame is consumed whole and the next header search starts on fresh bytes from the line.
        const int size = magnus::frameSize(m_packet[0]);
        for (int i = 1; i < size; ++i)
            if (readn(m_fd, m_packet + i, 1) < 1)
                return 0;
        if (isChecksumValid(m_packet))
            return 1;
        // The frame is dropped; the trace shows it moved on by one byte.
        passthrough::dropFirst(m_packet, size);
        for (int i = 0; i < size; ++i)
            Logger::Instance()->DiagnosticString(oidInput, 0, "PC Sync 0x%x", m_packet[i]);
    }
}

void MagnusTouchHandler::logFrame(const char* format)
{
    // The length comes from m_packet[0], so a frame must already be in m_packet.
    const int size = magnus::frameSize(m_packet[0]);
    for (int i = 0; i < size; ++i)
        Logger::Instance()->DiagnosticString(oidInput, 0, format, m_packet[i]);
}

bool MagnusTouchHandler::writeCommand(const unsigned char* command, int size)
{
    return write(m_fd, command, static_cast<size_t>(size)) == static_cast<ssize_t>(size);
}

void MagnusTouchHandler::InitPanel()
{
    Logger::Instance()->DiagnosticString(oidInput, 0, "MagnusTouchHandler: Dropping DTR");
    int dtr = TIOCM_DTR;
    if (ioctl(m_fd, TIOCMBIC, &dtr) != 0)
        Logger::Instance()->DiagnosticString(oidInput, 2, "MagnusTouchHandler IOCTL error: %s",
                                             strerror(errno));

    int state = 0;           // 0: nothing sent yet, 1: raw data asked for, 2: new data sent
    int controllerData = 0;  // controller-data frames seen
    for (;;) {
        // A line that fails ends this run whatever the state: the next readData starts the
        // dialogue again, and a device that keeps failing cannot hold the reader here.
        if (!syncToController())
            return;
        const unsigned char type = m_packet[1];
        // Checked before the state, so a controller-data frame completes or continues set-up in
        // any state, even as the first frame.
        if (type == magnus::kControllerData && magnus::carriesItsData(m_packet)) {
            // A data length of at least 1 makes the frame at least 4 bytes, so these reads stay
            // inside it.
            for (int i = 0; i < 4; ++i)
                Logger::Instance()->DiagnosticString(
                    oidInput, 0, "MagnusTouchHandler:Init Raw read data 0x%x", m_packet[i]);
            // Counted before bit 3 is read: the fourth frame ends the run without m_initDone, so
            // the next readData starts the dialogue over.
            if (++controllerData == kControllerDataBudget)
                return;
            // Bit 3 clear means set-up is finished; this frame is not passed on to readData.
            if (!magnus::wantsNewData(m_packet)) {
                m_initDone = true;
                return;
            }
            const unsigned char* c = magnus::kNewData;
            Logger::Instance()->DiagnosticString(
                oidInput, 0, "MagnusTouchHandler:Init write data 0x%X 0x%X 0x%X 0x%x 0x%X ", c[0],
                c[1], c[2], c[3], c[4]);
            if (!writeCommand(c, sizeof magnus::kNewData)) {
                Logger::Instance()->DiagnosticString(
                    oidInput, 0, "MagnusTouchHandler: Raw Device New Data Cmd Write Error");
                return;
            }
            state = 2;
            continue;
        }
        // Only a status frame in state 0 gets the raw-data command; later ones fall through
        // unacknowledged.
        if (type == magnus::kStatus && state == 0) {
            if (!writeCommand(magnus::kRawDeviceData, sizeof magnus::kRawDeviceData)) {
                Logger::Instance()->DiagnosticString(
                    oidInput, 0, "MagnusTouchHandler: Raw Device Data Cmd Write Error");
                return;
            }
            Logger::Instance()->DiagnosticString(
                oidInput, 0, "MagnusTouchHandler: Raw Device Data Cmd Write Okay");
            state = 1;
            continue;
        }
        if (type == magnus::kStartMessage)
            logFrame("MSG 80 0x%x");
        // Before any command has gone out, any other frame ends the run unfinished; in state 1 or
        // 2 such frames are read over.
        if (state == 0)
            return;
    }
}

int MagnusTouchHandler::readData()
{
    // The dialogue consumes frames of its own; readData then waits for a further one.
    if (!m_initDone)
        InitPanel();
    if (!syncToController()) {
        // Only a failed or ended line gets here: 0 tells the host there was nothing to read.
        Logger::Instance()->DiagnosticString(oidInput, 0, "Start Invalid check sum 0x%x",
                                             m_packet[1]);
        logFrame("0x%x");
        return 0;
    }
    const unsigned char type = m_packet[1];
    // Length decides the branch: {0xE1, 0x04, 0x80, 0x65} has L = 1 < 4, so it is no coordinate
    // frame and ends as an unknown message.
    const bool usable = magnus::carriesItsData(m_packet);
    if (type == magnus::kStatus && usable) {
        passthrough::followStatus(magnus::statusTouching(m_packet), m_touching, m_lastPacket,
                                  m_packet, kPacketSize, [this] { processData(); });
        acknowledgeStatus();
    } else if (type == magnus::kStatus) {
        // Too short to tell a touch state; the controller waits for the acknowledgement after
        // every status frame all the same.
        Logger::Instance()->DiagnosticString(oidInput, 0, "Start SHORT STATUS 0x%x", m_packet[0]);
        logFrame("0x%x");
        acknowledgeStatus();
    } else if (type == magnus::kControllerData && usable) {
        logFrame("MSG 02 0x%x");
    } else if (type == magnus::kMessage) {
        logFrame("MSG 03 0x%x");
    } else if (type == magnus::kCoordinates && usable) {
        // Stored before processData because isTouchDown ignores its argument and reports this
        // field.
        m_touching = magnus::coordinatesTouching(m_packet);
        processData();
    } else {
        Logger::Instance()->DiagnosticString(oidInput, 0, "Start UNKN MSG 0x%x", type);
        logFrame("0x%x");
    }
    return 1;
}

void MagnusTouchHandler::acknowledgeStatus()
{
    if (write(m_fd, magnus::kAcknowledge, sizeof magnus::kAcknowledge) == -1)
        Logger::Instance()->DiagnosticString(oidInput, 2, "MagnusTouchPanelHandler::readData: %s",
                                             strerror(errno));
}

bool MagnusTouchHandler::isTouchDown(const unsigned char*) { return m_touching; }

GfPoint MagnusTouchHandler::extractPosition(const unsigned char* packet)
{
    // m_packet is saved whatever packet points to, so the copy is the frame the handler last read.
    std::memcpy(m_lastPacket, m_packet, kPacketSize);
    return packet ? magnus::position(packet) : GfPoint();
}

int MagnusTouchHandler::inPassPCSync(unsigned char* data, int count)
{
    return magnus::repairBlock(data, count);
}

// Presence is the CTS line alone; carrier and DSR are ignored.
bool MagnusTouchHandler::controllerIsPresent(int lines) { return (lines & TIOCM_CTS) != 0; }

TP_EXPORT_TOUCH_HANDLER(MagnusTouchHandler)
