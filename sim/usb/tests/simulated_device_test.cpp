// The simulated USB touch device node and pass-through port, through the calls a program
// makes on them: open, read, ioctl and close, as a plug-in and the host make them.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "contract/USBControlBlock.h"
#include "sim/usb/SimulatedUsb.h"

namespace {

using tp::sim::usb::Bytes;
using UsbSetup = tp::sim::usb::Setup;
using tp::sim::usb::SimulatedDevice;
using tp::sim::usb::SimulatedPcPort;
using namespace std::chrono_literals;

// Outcome of one read(2): its return value, the errno it left when it failed, and the bytes it
// delivered.
struct Read {
    ssize_t result;
    int error;  // errno when result < 0
    Bytes bytes;
};

// Reads at most count bytes into a buffer four bytes longer, pre-filled with 0xEE, so any changed
// tail byte shows the read wrote past what it was asked for; that fails the test without stopping
// it. bytes stays empty on failure or end of file.
Read readFrom(int fd, size_t count)
{
    Bytes buffer(count + 4, 0xEE);  // a marker beyond the count shows an overrun
    errno = 0;
    Read r{::read(fd, buffer.data(), count), 0, {}};
    r.error = r.result < 0 ? errno : 0;
    if (r.result > 0)
        r.bytes.assign(buffer.begin(), buffer.begin() + r.result);
    for (size_t i = count; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xEE) << "read past the count at " << i;
    return r;
}

// Owns a read-write descriptor on path and closes it on destruction, so an ASSERT return leaves
// nothing open; a failed open leaves get() negative and the destructor does nothing.
class Fd {
public:
    explicit Fd(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR)) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Four reports are queued before any read. Each read takes exactly one report; a read shorter than
// the report gets its first bytes and the rest is discarded. With 50 as the second constructor
// argument, a read on the emptied queue ends in ETIMEDOUT.
TEST(SimulatedDevice, EachReadTakesOneReportCutToTheCount)
{
    SimulatedDevice device(nullptr, 50);
    Fd fd(device.node());
    ASSERT_GE(fd.get(), 0) << strerror(errno);
    const Bytes a = {1, 2, 3, 4, 5, 6, 7, 8}, b = {9, 10, 11}, c = {12, 13, 14, 15, 16, 17};
    device.sendReport(a);
    device.sendReport(b);
    device.sendReport(c);
    device.sendReport(a);

    EXPECT_EQ(readFrom(fd.get(), 64).bytes, a);
    EXPECT_EQ(readFrom(fd.get(), 64).bytes, b) << "reports are never joined";
    // c has six bytes: a 4-byte read gets 12..15, and 16 and 17 are dropped, as the next read,
    // which gets a, shows.
    EXPECT_EQ(readFrom(fd.get(), 4).bytes, Bytes(c.begin(), c.begin() + 4));
    EXPECT_EQ(readFrom(fd.get(), 64).bytes, a) << "the rest of a cut report is gone";
    // The cut report counts as read, so the count is reports taken, not bytes.
    EXPECT_EQ(device.reportsRead(), 4u);
    // All four sent reports were read, so a zero wait already reports the queue drained.
    EXPECT_TRUE(device.waitDrained(0));

    // The timed-out read takes no report, so reportsRead stays at 4.
    const Read idle = readFrom(fd.get(), 64);
    EXPECT_EQ(idle.result, -1);
    EXPECT_EQ(idle.error, ETIMEDOUT);
    EXPECT_EQ(device.reportsRead(), 4u);
}

// A read blocked on an empty queue is woken by a report sent 30 ms later from another thread, well
// inside the 5000 given to the device.
TEST(SimulatedDevice, AReadWaitsForTheNextReportWithinTheIdleTimeOut)
{
    SimulatedDevice device(nullptr, 5000);
    Fd fd(device.node());
    std::thread later([&] {
        std::this_thread::sleep_for(30ms);
        device.sendReport({0x42});
    });
    EXPECT_EQ(readFrom(fd.get(), 8).bytes, Bytes{0x42});
    later.join();
}

// Unplugging keeps the queued reports: the two sent ones are still handed out one per read, from
// one queue shared by both descriptors. Only then does every read fail with ENODEV, at once;
// waiting out the 5000 idle time would break the 2 s bound.
TEST(SimulatedDevice, UnplugFailsReadsWithEnodevOnceTheSentReportsAreRead)
{
    SimulatedDevice device(nullptr, 5000);
    Fd fd(device.node()), second(device.node());
    device.sendReport({1});
    device.sendReport({2});
    // Nothing has read the two reports yet, so the 10 wait ends with false.
    EXPECT_FALSE(device.waitDrained(10));
    device.unplug();
    EXPECT_EQ(readFrom(fd.get(), 8).bytes, Bytes{1});
    EXPECT_EQ(readFrom(second.get(), 8).bytes, Bytes{2}) << "every descriptor reads one queue";
    const auto before = std::chrono::steady_clock::now();
    // fd is read twice to show ENODEV repeats on the same descriptor rather than being reported
    // once.
    for (int fdn : {fd.get(), second.get(), fd.get()}) {
        const Read gone = readFrom(fdn, 8);
        EXPECT_EQ(gone.result, -1);
        EXPECT_EQ(gone.error, ENODEV);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << "no idle wait once unplugged";
}

// plugIn revives a descriptor opened before the unplug: it reads the new report, and an empty
// queue times out again after 20 instead of failing with ENODEV.
TEST(SimulatedDevice, PluggedInAgainItReadsAndWaitsForReportsAgain)
{
    SimulatedDevice device(nullptr, 20);
    Fd fd(device.node());
    device.sendReport({1});
    device.unplug();
    EXPECT_EQ(readFrom(fd.get(), 8).bytes, Bytes{1});
    EXPECT_EQ(readFrom(fd.get(), 8).error, ENODEV);
    device.plugIn();
    device.sendReport({2});
    EXPECT_EQ(readFrom(fd.get(), 8).bytes, Bytes{2});
    EXPECT_EQ(readFrom(fd.get(), 8).error, ETIMEDOUT) << "a read waits for reports again";
}

// Model for the control-transfer test. IN requests (bit 7 of bmRequestType set) fill the data
// block with 0xA5 and return the full block size for bRequest 1, otherwise 3. OUT request 2 keeps
// wLength bytes in out and returns wLength; every other OUT request returns -EPIPE.
class Recorder : public tp::sim::usb::DeviceModel {
public:
    int control(const UsbSetup& s, uint8_t* data) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++calls;
        if (s.bmRequestType & 0x80) {
            // Writing USB_CONTROL_DATA_SIZE bytes regardless of wLength lets the test check that
            // the device caps the count at wLength.
            memset(data, 0xA5, USB_CONTROL_DATA_SIZE);  // claims the whole block
            return s.bRequest == 1 ? USB_CONTROL_DATA_SIZE : 3;
        }
        if (s.bRequest == 2) {
            out.assign(data, data + s.wLength);
            return s.wLength;
        }
        return -EPIPE;
    }
    // m_lock guards calls and out inside control; the test reads them directly once its ioctls
    // have returned.
    std::mutex m_lock;
    int calls = 0;
    Bytes out;
};

// Zeroed control block with fixed wValue 0x1234 and wIndex 2, so the recorded setup can be
// compared field by field; data is copied to the start of the block's data array.
USBControlBlock block(uint8_t type, uint8_t request, uint16_t length, Bytes data = {})
{
    USBControlBlock b;
    memset(&b, 0, sizeof b);
    b.bmRequestType = type;
    b.bRequest = request;
    b.wValue = 0x1234;
    b.wIndex = 0x0002;
    b.wLength = length;
    std::copy(data.begin(), data.end(), b.data);
    return b;
}

// Traced: request 1 with wLength 6 gets count 6 though the model claims a whole block; request 3
// with wLength 64 gets the model's 3; the OUT request carries 7, 8, 9 to the model; 0x21 request 9
// stalls. In each case the ioctl returns 0 and the outcome is in count.
TEST(SimulatedDevice, ControlTransfersReachTheModelWithinOneBlock)
{
    Recorder model;
    SimulatedDevice device(&model);
    Fd fd(device.node());

    USBControlBlock in = block(0xC0, 1, 6);
    ASSERT_EQ(ioctl(fd.get(), USB_CONTROL_TRANSFER_IOCTL, &in), 0);
    EXPECT_EQ(in.count, 6) << "never more than wLength, whatever the model claims";

    USBControlBlock shortIn = block(0xC0, 3, 64);
    ASSERT_EQ(ioctl(fd.get(), USB_CONTROL_TRANSFER_IOCTL, &shortIn), 0);
    EXPECT_EQ(shortIn.count, 3);

    USBControlBlock out = block(0x40, 2, 3, {7, 8, 9});
    ASSERT_EQ(ioctl(fd.get(), USB_CONTROL_TRANSFER_IOCTL, &out), 0);
    EXPECT_EQ(out.count, 3);
    EXPECT_EQ(model.out, (Bytes{7, 8, 9}));

    USBControlBlock stall = block(0x21, 9, 0);
    ASSERT_EQ(ioctl(fd.get(), USB_CONTROL_TRANSFER_IOCTL, &stall), 0);
    EXPECT_EQ(stall.count, -EPIPE);

    // More than a block carries is refused before the model sees it.
    for (uint16_t length : {uint16_t(1025), uint16_t(0xFFFF)}) {
        // Lengths larger than a block get count -EINVAL while the ioctl still returns 0; the model
        // is never called, so calls stays at 4.
        USBControlBlock big = block(0xC0, 1, length);
        ASSERT_EQ(ioctl(fd.get(), USB_CONTROL_TRANSFER_IOCTL, &big), 0);
        EXPECT_EQ(big.count, -EINVAL);
    }
    EXPECT_EQ(model.calls, 4);

    const std::vector<UsbSetup> seen = device.controlRecord();
    // The record keeps all six setups in order, including the two refused ones, so entry 5 has
    // wLength 0xFFFF; entry 2 is the OUT transfer.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2].bmRequestType, 0x40);
    EXPECT_EQ(seen[2].bRequest, 2);
    EXPECT_EQ(seen[2].wValue, 0x1234);
    EXPECT_EQ(seen[2].wIndex, 2);
    EXPECT_EQ(seen[2].wLength, 3);
    EXPECT_EQ(seen[5].wLength, 0xFFFF);

    errno = 0;
    // A null block pointer fails the call itself with EFAULT, unlike a stall, which comes back in
    // count.
    EXPECT_EQ(ioctl(fd.get(), USB_CONTROL_TRANSFER_IOCTL, nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
    // TIOCMGET is not handled by the simulation and goes on to the real ioctl, which fails on this
    // node.
    EXPECT_EQ(ioctl(fd.get(), TIOCMGET, &in), -1) << "other requests reach the real call";

    // Once unplugged, a control transfer fails the call with ENODEV and never reaches the model.
    device.unplug();
    errno = 0;
    EXPECT_EQ(ioctl(fd.get(), USB_CONTROL_TRANSFER_IOCTL, &in), -1);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_EQ(model.calls, 4);
}

TEST(SimulatedDevice, WithoutAModelEveryControlTransferStalls)
{
    // With no model, every request comes back with -EPIPE in count while the ioctl returns 0.
    SimulatedDevice device;
    Fd fd(device.node());
    USBControlBlock b = block(0x21, 0x0A, 0);
    ASSERT_EQ(ioctl(fd.get(), USB_CONTROL_TRANSFER_IOCTL, &b), 0);
    EXPECT_EQ(b.count, -EPIPE);
}

// Destroying the device while a descriptor is open makes reads and control ioctls on it fail with
// ENODEV and drops the unread report. Afterwards the node path, like any unknown name under the
// same directory, fails to open with ENOENT. Once the descriptor is closed, plain files and opens
// with a mode behave as the real calls do.
TEST(SimulatedDevice, TheNodeGoesWithTheDeviceAndClosedDescriptorsAreOrdinaryAgain)
{
    std::string node;
    int fd = -1;
    {
        SimulatedDevice device(nullptr, 5000);
        node = device.node();
        // rfind with position 0 returns 0 only when node starts with the prefix.
        EXPECT_EQ(node.rfind("/dev/tp-usb-sim/", 0), 0u);
        // A second device, even a temporary one, gets a different node.
        EXPECT_NE(SimulatedDevice().node(), node);
        fd = ::open(node.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        device.sendReport({1});  // dropped with the device
    }
    const Read gone = readFrom(fd, 8);
    EXPECT_EQ(gone.error, ENODEV);
    USBControlBlock b = block(0xC0, 1, 1);
    EXPECT_EQ(ioctl(fd, USB_CONTROL_TRANSFER_IOCTL, &b), -1);
    EXPECT_EQ(errno, ENODEV);
    ::close(fd);

    errno = 0;
    EXPECT_EQ(::open(node.c_str(), O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(::open("/dev/tp-usb-sim/no-such-device", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);

    // The descriptor's number, reused for a real file, reads that file.
    const int zero = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(zero, 0);
    // open returns the lowest free number, normally the one just closed, and reading it now gives
    // the zeros of /dev/zero, not ENODEV.
    EXPECT_EQ(readFrom(zero, 4).bytes, Bytes(4, 0));
    ::close(zero);

    // Opening a real file with the mode argument still works through the interposer.
    char path[] = "/tmp/simulated_device_test_XXXXXX";
    // mkstemp yields a unique name; the file is closed and removed so that the O_CREAT | O_EXCL
    // open below creates it afresh.
    const int made = mkstemp(path);
    ASSERT_GE(made, 0);
    ::close(made);
    unlink(path);
    // Under umask 022 the mode 0640 passes unchanged (0640 & ~022 = 0640), so finding 0640 shows
    // the third open argument was forwarded.
    const mode_t mask = umask(022);
    const int created = ::open(path, O_CREAT | O_EXCL | O_WRONLY, 0640);
    umask(mask);
    ASSERT_GE(created, 0) << strerror(errno);
    struct stat st;
    ASSERT_EQ(fstat(created, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::close(created);
    unlink(path);
}

// Zeroed LECB with only the request type, request and length set.
LECB request(uint8_t type, uint8_t req, uint16_t length)
{
    LECB r;
    memset(&r, 0, sizeof r);
    r.bmRequestType = type;
    r.bRequest = req;
    r.wLength = length;
    return r;
}

// Two queued requests come out on hostAnswerFd one whole LECB per read, even into a buffer twice
// that size. An answer ioctl there delivers one answer to waitAnswer. Data written on hostDataFd
// is read on pcDataFd. After disconnect, hostAnswerFd reads end of file and sendRequest returns
// false.
TEST(SimulatedPcPort, RequestsArriveOneBlockPerReadAndAnswersReachThePc)
{
    SimulatedPcPort port;
    ASSERT_TRUE(port.sendRequest(request(0x80, 6, 18)));
    ASSERT_TRUE(port.sendRequest(request(0xC0, 0x10, 4)));

    LECB got[2];
    for (LECB& g : got) {
        // A buffer larger than a block still gets one block.
        unsigned char buffer[sizeof(LECB) * 2];
        ASSERT_EQ(::read(port.hostAnswerFd(), buffer, sizeof buffer),
                  static_cast<ssize_t>(sizeof(LECB)));
        memcpy(&g, buffer, sizeof g);
    }
    EXPECT_EQ(got[0].bRequest, 6);
    EXPECT_EQ(got[1].bRequest, 0x10);

    LECB answer;
    // No answer has been given yet, so the 10 wait returns false.
    EXPECT_FALSE(port.waitAnswer(answer, 10));
    got[1].requestStatus = LECB_STATUS_ACK;
    got[1].replyLength = 2;
    got[1].data[0] = 0xAB;
    ASSERT_EQ(ioctl(port.hostAnswerFd(), LECB_ANSWER_IOCTL, &got[1]), 0);
    ASSERT_TRUE(port.waitAnswer(answer, 1000));
    EXPECT_EQ(answer.bRequest, 0x10);
    EXPECT_EQ(answer.requestStatus, static_cast<uint32_t>(LECB_STATUS_ACK));
    EXPECT_EQ(answer.data[0], 0xAB);
    // The previous wait took the only answer, so none is left.
    EXPECT_FALSE(port.waitAnswer(answer, 0));

    errno = 0;
    EXPECT_EQ(ioctl(port.hostAnswerFd(), LECB_ANSWER_IOCTL, nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
    // The answer request on any other descriptor is the real call's.
    EXPECT_EQ(ioctl(port.hostDataFd(), LECB_ANSWER_IOCTL, &answer), -1);
    EXPECT_FALSE(port.waitAnswer(answer, 0));

    const unsigned char data[] = {1, 2, 3};
    ASSERT_EQ(::write(port.hostDataFd(), data, sizeof data), 3);
    unsigned char seen[8];
    // The read returns the 3 bytes written, not the 8 the buffer could hold.
    EXPECT_EQ(::read(port.pcDataFd(), seen, sizeof seen), 3);

    port.disconnect();
    unsigned char rest[sizeof(LECB)];
    EXPECT_EQ(::read(port.hostAnswerFd(), rest, sizeof rest), 0) << "the PC is gone";
    EXPECT_FALSE(port.sendRequest(request(0x80, 6, 18)));
}

}  // namespace
