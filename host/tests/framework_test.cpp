// The framework side of a serial handler: opening the port, the default framing, the
// path from processData to the touch sink with calibration, and the bookkeeping that
// handlers call into.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "host/RecordingTouchSink.h"
#include "host/tests/ProbeHandler.h"
#include "host/tests/Pty.h"

namespace {

using Bytes = std::vector<unsigned char>;

// --- opening and configuring the controller port ---

struct PortCase {
    // Line flags handed to the handler and compared, in the line bits only, with the port's
    // c_cflag.
    unsigned int cflag;
    unsigned int speed;     // as a handler passes it
    speed_t expectedSpeed;  // what the port runs at
};

class PortSettings : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortSettings, ConstructorOpensTheDeviceRawWithTheGivenLine)
{
    const PortCase c = GetParam();
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // The handler opens the pty slave as its controller port.
    ProbeHandler h(pty.slave(), c.cflag, c.speed);
    ASSERT_GE(h.m_fd, 0);
    EXPECT_EQ(h.m_cflag, c.cflag);
    EXPECT_EQ(h.m_speed, c.speed);
    // No pass-through port exists until attachPassThrough succeeds.
    EXPECT_EQ(h.m_passFd, -1);

    termios tio;
    ASSERT_EQ(tcgetattr(h.m_fd, &tio), 0);
    // Only these line bits are compared; the rest of c_cflag is left out of the check.
    const tcflag_t line = CSIZE | CSTOPB | PARENB | CREAD | CLOCAL | CRTSCTS;
    EXPECT_EQ(tio.c_cflag & line, c.cflag & line);
    EXPECT_EQ(cfgetispeed(&tio), c.expectedSpeed);
    EXPECT_EQ(cfgetospeed(&tio), c.expectedSpeed);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw";
    // VMIN of 1 makes a read on the port wait until at least one byte has arrived.
    EXPECT_EQ(tio.c_cc[VMIN], 1);
}

// The last case passes 19200 as a plain number and expects the port to run at B19200.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortSettings,
    ::testing::Values(PortCase{CS8 | CREAD | CLOCAL, B9600, B9600},
                      PortCase{CS8 | CSTOPB | CREAD | CLOCAL, B38400, B38400},
                      PortCase{CS8 | CREAD | CLOCAL | CRTSCTS, B115200, B115200},
                      // (a pty always keeps 8 data bits, so 7-bit lines are not tried here)
                      PortCase{CS8 | CSTOPB | CREAD | CLOCAL | CRTSCTS, B2400, B2400},
                      // a plain rate, as LocalInfo::getBaudRateBps() gives it
                      PortCase{CS8 | CREAD | CLOCAL | CRTSCTS, 19200, B19200}));

TEST(PacketBuffer, HoldsAtLeast32BytesAndAWholePacket)
{
    const struct {
        int packetLength;
        int capacity;
    } cases[] = {{1, 32}, {8, 32}, {32, 32}, {40, 40}, {0, 32}, {-5, 32}};
    for (const auto& c : cases) {
        ProbeHandler h("/dev/null", CS8 | CREAD | CLOCAL, B9600, c.packetLength);
        EXPECT_EQ(h.packetCapacity(), c.capacity) << c.packetLength;
        EXPECT_GE(h.packetLength(), 1);
        EXPECT_NE(h.m_packet, nullptr);
    }
}

TEST(SerialPort, MissingDeviceLeavesNoDescriptorAndReadingFails)
{
    ProbeHandler h("/nonexistent/tty");
    EXPECT_EQ(h.m_fd, -1);
    EXPECT_EQ(h.readData(), 0);
    EXPECT_EQ(h.openSerialPort("/nonexistent/tty", CS8 | CREAD, B9600), -1);
    // 12345 matches no termios speed, so opening fails with -1 and errno EINVAL, checked on the
    // next line.
    EXPECT_EQ(h.openSerialPort("/dev/null", CS8 | CREAD, 12345), -1) << "no such speed";
    EXPECT_EQ(errno, EINVAL);
}

// --- the default framing ---

struct Touch {
    bool down;
    int x, y;
};

struct FramingCase {
    const char* name;
    bool syncOnBit7;
    Bytes stream;
    std::vector<Touch> touches;
};

class DefaultFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(DefaultFraming, ReportsEachPacketOnce)
{
    const FramingCase& c = GetParam();
    Pty pty;
    ASSERT_TRUE(pty.ok());
    host::RecordingTouchSink sink;
    // The default arguments give 3-byte packets at 9600 baud.
    ProbeHandler h(pty.slave());
    h.syncOnBit7 = c.syncOnBit7;
    ASSERT_TRUE(pty.send(c.stream));
    // Each readData call is expected to return 1 for one whole packet reported.
    for (size_t i = 0; i < c.touches.size(); ++i)
        ASSERT_EQ(h.readData(), 1) << i;

    const auto reports = sink.reports();
    ASSERT_EQ(reports.size(), c.touches.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].down, c.touches[i].down) << i;
        EXPECT_EQ(reports[i].raw, GfPoint(c.touches[i].x, c.touches[i].y)) << i;
        // The sink records which handler sent each report.
        EXPECT_EQ(reports[i].handler, &h);
    }
    // Nothing is left over: a hang-up now ends reading.
    pty.hangUp();
    EXPECT_EQ(h.readData(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DefaultFraming,
    ::testing::Values(
        FramingCase{"Clean", true, {0x81, 10, 20}, {{true, 10, 20}}},
        FramingCase{
            "LeadingNoiseIsSkipped", true, {0x01, 0x7F, 0x00, 0x81, 10, 20}, {{true, 10, 20}}},
        FramingCase{
            "TouchThenRelease", true, {0x81, 1, 2, 0x80, 3, 4}, {{true, 1, 2}, {false, 3, 4}}},
        FramingCase{"NoiseBetweenPackets",
                    true,
                    {0x81, 1, 2, 0x05, 0x80, 3, 4},
                    {{true, 1, 2}, {false, 3, 4}}},
        // the inline inSync takes every byte as a start: each three bytes are a packet
        FramingCase{"EveryByteStartsWithoutSync",
                    false,
                    {0x01, 7, 8, 0x00, 9, 10},
                    {{true, 7, 8}, {false, 9, 10}}}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

TEST(DefaultFramingEdge, APacketLongerThan32BytesFitsTheBuffer)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    host::RecordingTouchSink sink;
    // A 40-byte packet is longer than the default 32-byte buffer, so the buffer must grow to 40.
    ProbeHandler h(pty.slave(), CS8 | CREAD | CLOCAL, B9600, 40);
    Bytes packet(40, 0x11);
    packet[0] = 0x81;
    ASSERT_TRUE(pty.send(packet));
    EXPECT_EQ(h.readData(), 1);
    ASSERT_EQ(sink.count(), 1u);
    // The last byte of the packet proves the whole 40 bytes were kept.
    EXPECT_EQ(h.packet()[39], 0x11);
}

// Only two of three bytes arrive; readData waits for the third until the thread hangs up after 50
// ms, then returns 0 with nothing reported.
TEST(DefaultFramingEdge, HangUpInsideAPacketReportsNothing)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    host::RecordingTouchSink sink;
    ProbeHandler h(pty.slave());
    ASSERT_TRUE(pty.send({0x81, 1}));
    std::thread hangUp([&] {
        usleep(50 * 1000);
        pty.hangUp();
    });
    EXPECT_EQ(h.readData(), 0);
    hangUp.join();
    EXPECT_EQ(sink.count(), 0u);
}

// --- readn and writen ---

class Pipe {
public:
    // fds[0] is the read end and fds[1] the write end.
    Pipe() { ok = pipe(fds) == 0; }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (fds[0] >= 0)
            close(fds[0]);
        // Setting -1 lets the destructor call closeRead and closeWrite again without closing
        // twice.
        fds[0] = -1;
    }
    void closeWrite()
    {
        if (fds[1] >= 0)
            close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
    bool ok = false;
};

TEST(Readn, WaitsForTheWholeCountAcrossPieces)
{
    Pipe p;
    ASSERT_TRUE(p.ok);
    ProbeHandler h("/dev/null");
    // Five bytes arrive as 2 then 3 with a 20 ms gap, so readn must keep reading after the first
    // piece.
    std::thread writer([&] {
        const unsigned char a[] = {1, 2}, b[] = {3, 4, 5};
        EXPECT_EQ(write(p.fds[1], a, sizeof a), 2);
        usleep(20 * 1000);
        EXPECT_EQ(write(p.fds[1], b, sizeof b), 3);
    });
    unsigned char got[5] = {};
    EXPECT_EQ(h.readn(p.fds[0], got, 5), 5);
    writer.join();
    EXPECT_EQ(got[4], 5);
}

TEST(Readn, EndOfFileGivesWhatCameThenZero)
{
    Pipe p;
    ASSERT_TRUE(p.ok);
    ProbeHandler h("/dev/null");
    const unsigned char a[] = {9, 8};
    ASSERT_EQ(write(p.fds[1], a, sizeof a), 2);
    // With the write end closed, the first readn gets the 2 buffered bytes and then end of file;
    // the second gets 0.
    p.closeWrite();
    unsigned char got[4] = {};
    EXPECT_EQ(h.readn(p.fds[0], got, 4), 2);
    EXPECT_EQ(h.readn(p.fds[0], got, 4), 0);
}

// A line that fails right after a frame came (the far end of a pty hung up once it had
// written): the frame is returned, the failure comes with the next call.
TEST(Readn, BytesBeforeAnErrorAreReturnedThenTheError)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // The pty's far end plays the port: what is written there arrives at the master, which
    // fails with EIO once the far end is closed.
    const int far = open(pty.slave(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(far, 0);
    termios tio;
    ASSERT_EQ(tcgetattr(far, &tio), 0);
    cfmakeraw(&tio);
    ASSERT_EQ(tcsetattr(far, TCSANOW, &tio), 0);
    const unsigned char frame[] = {7, 6};
    ASSERT_EQ(write(far, frame, sizeof frame), 2);
    close(far);
    ProbeHandler h("/dev/null");
    unsigned char got[4] = {};
    // Four bytes are asked for, but the 2 written before the close come back first; the next call
    // reports the error.
    EXPECT_EQ(h.readn(pty.master(), got, 4), 2);
    EXPECT_EQ(got[0], 7);
    EXPECT_EQ(got[1], 6);
    errno = 0;
    EXPECT_EQ(h.readn(pty.master(), got, 4), -1);
    EXPECT_EQ(errno, EIO);
}

TEST(Readn, ErrorsAreMinusOneWithErrno)
{
    ProbeHandler h("/dev/null");
    unsigned char byte;
    errno = 0;
    // Descriptor -1 makes readn fail with EBADF.
    EXPECT_EQ(h.readn(-1, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(Writen, WritesEverythingOrFailsWithErrno)
{
    // With SIGPIPE ignored, writing to a pipe with no reader fails with EPIPE instead of ending
    // the test process.
    signal(SIGPIPE, SIG_IGN);
    Pipe p;
    ASSERT_TRUE(p.ok);
    ProbeHandler h("/dev/null");
    unsigned char data[] = {1, 2, 3};
    EXPECT_EQ(h.writen(p.fds[1], data, sizeof data), 3);
    unsigned char back[3];
    EXPECT_EQ(read(p.fds[0], back, 3), 3);
    p.closeRead();
    errno = 0;
    EXPECT_EQ(h.writen(p.fds[1], data, sizeof data), -1);
    EXPECT_EQ(errno, EPIPE);
}

// --- processData, calibration and the sink ---

class Reporting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        // The handler is built only after the pty, so pty.slave() names an existing device.
        h.reset(new ProbeHandler(pty.slave()));
    }
    // Feeds one packet and returns what reached the sink for it (false when nothing did).
    bool feed(bool down, int x, int y, host::TouchReport* out)
    {
        const size_t before = sink.count();
        // Byte 0 is the 0x80 sync bit plus bit 0 for down; a touch at (100, 50) sends 0x81, 100,
        // 50, and coordinates above 255 would wrap.
        if (!pty.send({static_cast<unsigned char>(0x80 | (down ? 1 : 0)),
                       static_cast<unsigned char>(x), static_cast<unsigned char>(y)}) ||
            h->readData() != 1) {
            return false;
        }
        const auto reports = sink.reports();
        // A packet that was read but produced no new report was held back by the handler.
        if (reports.size() == before)
            return false;
        if (out)
            *out = reports.back();
        return true;
    }

    Pty pty;
    host::RecordingTouchSink sink;
    std::unique_ptr<ProbeHandler> h;
};

TEST_F(Reporting, IdentityUntilACalibrationIsSet)
{
    host::TouchReport r;
    ASSERT_TRUE(feed(true, 100, 50, &r));
    EXPECT_EQ(r.screen, GfPoint(100, 50));

    // screen = (2x + 10, 3y - 5)
    CalibratedTouchHandler::CalibrationData data;
    data.raw[0] = GfPoint(0, 0), data.screen[0] = GfPoint(10, -5);
    data.raw[1] = GfPoint(100, 0), data.screen[1] = GfPoint(210, -5);
    data.raw[2] = GfPoint(0, 100), data.screen[2] = GfPoint(10, 295);
    ASSERT_TRUE(h->calculateCalibration(&data));
    ASSERT_TRUE(feed(false, 20, 30, &r));
    EXPECT_FALSE(r.down);
    EXPECT_EQ(r.raw, GfPoint(20, 30)) << "raw stays in controller units";
    // With the mapping above, raw (20, 30) gives (2*20+10, 3*30-5) = (50, 85).
    EXPECT_EQ(r.screen, GfPoint(50, 85));

    h->clearCalibration();
    // After clearCalibration the mapping is the identity again.
    EXPECT_EQ(h->calibratePos(GfPoint(20, 30)), GfPoint(20, 30));
}

TEST_F(Reporting, DegenerateReferencePointsAreRefused)
{
    CalibratedTouchHandler::CalibrationData line;  // three points on one line
    line.raw[0] = GfPoint(0, 0), line.raw[1] = GfPoint(10, 10), line.raw[2] = GfPoint(20, 20);
    // All three raw points lie on x == y, so no mapping can be solved, whatever the screen points
    // hold.
    line.screen[1] = GfPoint(5, 5);
    EXPECT_FALSE(h->calculateCalibration(&line));
    // A null calibration is refused too, and calibratePos stays the identity.
    EXPECT_FALSE(h->calculateCalibration(nullptr));
    EXPECT_EQ(h->calibratePos(GfPoint(7, 9)), GfPoint(7, 9));
}

TEST_F(Reporting, DisabledOrStoppedHandlersReportNothing)
{
    InputManager* manager = PHALKeeper::Instance()->getInputManager();
    // The input manager is shared between tests, so its recorded calls are cleared before
    // counting.
    manager->clearCalls();

    h->disable();
    EXPECT_FALSE(feed(true, 1, 1, nullptr));
    h->enable();
    EXPECT_TRUE(feed(true, 1, 1, nullptr));

    EXPECT_EQ(manager->stopTouch(h.get()), 1);
    EXPECT_FALSE(feed(true, 2, 2, nullptr));
    EXPECT_EQ(manager->resumeTouch(h.get()), 1);
    EXPECT_TRUE(feed(true, 3, 3, nullptr));

    // disable and enable leave no call in the manager; only stopTouch and resumeTouch are
    // recorded.
    ASSERT_EQ(manager->callCount(), 2u);
    EXPECT_EQ(manager->call(0).kind, InputManager::CALL_STOP);
    EXPECT_EQ(manager->call(1).kind, InputManager::CALL_RESUME);
    EXPECT_EQ(manager->call(1).handler, h.get());
}

TEST_F(Reporting, CalibrationModeLearnsThreeTouchesAndAppliesThem)
{
    // LocalInfo is shared between tests, so the resolution is put back to 1024x768 at the end.
    LocalInfo::Instance()->setResolution(1000, 800);
    h->enterCalibrationMode();
    // Targets sit at (100, 80), (900, 400), (500, 720); the controller reports half of that.
    const GfPoint raw[3] = {GfPoint(50, 40), GfPoint(450, 200), GfPoint(250, 360)};
    for (const GfPoint& p : raw) {
        // Each point is sent halved, so the first touch sends (25, 20); the release packet that
        // follows also reaches no sink.
        EXPECT_FALSE(feed(true, p.x / 2, p.y / 2, nullptr)) << "calibration touches stay local";
        EXPECT_FALSE(feed(false, 0, 0, nullptr));
    }
    EXPECT_EQ(h->calibrationPoints(), 3);
    // Leaving with true keeps the learned calibration and writes it, as the handler built below
    // shows.
    h->exitCalibrationMode(true);
    EXPECT_FALSE(h->inCalibrationMode());

    host::TouchReport r;
    ASSERT_TRUE(feed(true, 25, 20, &r));
    EXPECT_EQ(r.screen, GfPoint(100, 80));

    // A handler created later picks the written calibration up.
    ProbeHandler later("/dev/null");
    later.readCalibration();
    // (225, 100) is the second touch as sent, half of (450, 200), and it maps to the second target
    // (900, 400).
    EXPECT_EQ(later.calibratePos(GfPoint(225, 100)), GfPoint(900, 400));
    LocalInfo::Instance()->setResolution(1024, 768);
}

// --- pass-through port, modem lines, port flags ---

TEST(PassThrough, AttachOpensAndDetachCloses)
{
    // One pty plays the controller port, the other the port on the pass-through side.
    Pty controller, pc;
    ASSERT_TRUE(controller.ok() && pc.ok());
    ProbeHandler h(controller.slave());
    // A failed attach returns 0 and leaves m_passFd at -1.
    EXPECT_EQ(h.attachPassThrough("/nonexistent/pc"), 0);
    EXPECT_EQ(h.m_passFd, -1);

    EXPECT_EQ(h.attachPassThrough(pc.slave()), 1);
    EXPECT_GT(h.m_passFd, 0);
    const int first = h.m_passFd;
    // Attaching again replaces the port, and the closed earlier descriptor makes fcntl fail.
    EXPECT_EQ(h.attachPassThrough(pc.slave()), 1);
    EXPECT_EQ(fcntl(first, F_GETFD), -1) << "the earlier port is closed, not leaked";

    const int attached = h.m_passFd;
    EXPECT_EQ(h.detachPassThrough(), 1);
    EXPECT_EQ(h.m_passFd, -1);
    EXPECT_EQ(fcntl(attached, F_GETFD), -1);
    EXPECT_EQ(h.detachPassThrough(), 1) << "detaching twice is harmless";
}

TEST(PassThrough, DestroyingTheHandlerClosesBothPorts)
{
    Pty controller, pc;
    ASSERT_TRUE(controller.ok() && pc.ok());
    auto* h = new ProbeHandler(controller.slave());
    ASSERT_EQ(h->attachPassThrough(pc.slave()), 1);
    const int fd = h->m_fd, passFd = h->m_passFd;
    // Deleting through the InputHandler base pointer checks that this path closes both
    // descriptors.
    delete static_cast<InputHandler*>(h);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(fcntl(passFd, F_GETFD), -1);
}

TEST(Bookkeeping, LineChangesAndPresenceQueriesAreRecorded)
{
    ProbeHandler h("/dev/null");
    // Each change is counted, and the last lines and state are kept.
    h.lineControlChange(TIOCM_CTS, 1);
    h.lineControlChange(TIOCM_CAR, 0);
    EXPECT_EQ(h.lineChanges(), 2);
    EXPECT_EQ(h.lastLines(), TIOCM_CAR);
    EXPECT_EQ(h.lastLineState(), 0);
    // Without a handler override the controller counts as present, and the query is still counted.
    EXPECT_TRUE(h.controllerIsPresent(0)) << "assumed present unless a handler can tell";
    EXPECT_EQ(h.presenceQueries(), 1);
}

TEST(Bookkeeping, DeviceReadyAnswersPerPortAndRefusesOthers)
{
    ProbeHandler h("/dev/null");
    // Only ports 0 to 3 are kept; port 7 is ignored, and -1 and 4 answer false.
    h.setDeviceReady(2, true);
    h.setDeviceReady(7, true);  // ignored
    const bool expected[4] = {false, false, true, false};
    for (int port = 0; port < 4; ++port)
        EXPECT_EQ(h.deviceReady(port), expected[port]) << port;
    EXPECT_FALSE(h.deviceReady(-1));
    EXPECT_FALSE(h.deviceReady(4));
    EXPECT_FALSE(h.thinPassthruMode());
    h.setThinPassthru(true);
    EXPECT_TRUE(h.thinPassthruMode());
}

}  // namespace
