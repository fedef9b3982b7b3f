#include "device/uRS232c1V2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

#include "device/tests/CommTestSupport.h"
#include "sim/SimLogger.h"

namespace {

using commtest::TFakeClockScope;

TEST(Crc, CheckValuesAndFrames)
{
    const char* check = "123456789";
    EXPECT_EQ(CalcCRC8(check, 9), 0xA1);
    EXPECT_EQ(CalcCRC16(check, 9), 0x4B37);
    EXPECT_EQ(CalcCRC8(check, 0), 0x00);
    EXPECT_EQ(CalcCRC16(check, 0), 0xFFFF);

    // A block followed by its own CRC-8 checks to 0.
    uint8_t identity[8] = {0x81, 0, 0, 0, 0, 0, 0, 0};
    identity[7] = CalcCRC8(identity, 7);
    EXPECT_EQ(identity[7], 0xAA);
    EXPECT_EQ(CalcCRC8(identity, 8), 0);
    // The sync frame passes the CRC test too: only bit 7 of byte 0 tells it apart.
    uint8_t zeros[8] = {};
    EXPECT_EQ(CalcCRC8(zeros, 8), 0);

    const uint8_t poll[6] = {0x8A, 0, 0, 0, 0, 0};
    EXPECT_EQ(CalcCRC16(poll, 6), 0x711F);
}

TEST(Port, PathOfAName)
{
    EXPECT_EQ(PortPath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(PortPath("/dev/pts/7"), "/dev/pts/7");
}

TEST(Port, ReadTimeOutPerMode)
{
    struct {
        uint8_t mode;
        uint32_t n;
        int ms;
    } cases[] = {{1, 8, 508}, {3, 1058, 1558}, {1, 0, 500}, {0, 8, 1000}, {2, 1058, 1000}};
    for (auto& c : cases) EXPECT_EQ(PortReadTimeoutMs(c.mode, c.n), c.ms) << int(c.mode) << "/" << c.n;
}

// Every mode opens a pseudo-terminal (no modem lines: DTR and RTS fail with
// ENOTTY there) at the asked speed; modes 0 and 2 pause 500 ms after RTS.
TEST(Port, OpenModesSpeedsAndPause)
{
    struct {
        uint8_t mode;
        int baud;
        int64_t pauseMs;
    } cases[] = {{0, 115200, 500}, {1, 9600, 0}, {2, 115200, 500}, {3, 9600, 0}, {1, 230400, 0}, {1, 57600, 0}};
    sim::TSimPty pty;
    for (auto& c : cases) {
        TFakeClockScope clock;
        TPortHandle h = OpenPort(pty.SlavePath(), c.baud, c.mode);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << "mode " << int(c.mode);
        EXPECT_EQ(pty.LineBaud(), c.baud);
        EXPECT_EQ(PortBaud(h), c.baud);
        EXPECT_EQ(clock.clock->TotalSleptMs(), c.pauseMs) << "mode " << int(c.mode);
        ClosePort(h);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    }
}

TEST(Port, HeldExclusivelyUntilClosed)
{
    sim::TSimPty pty;
    TPortHandle h = OpenPort(pty.SlavePath(), 9600, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenPort(pty.SlavePath(), 9600, 1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenPort(pty.SlavePath(), 115200, 0), INVALID_HANDLE_VALUE);
    ClosePort(h);
    // Reopened at once (a speed switch does this) while the other side stays open.
    h = OpenPort(pty.SlavePath(), 19200, 1);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    ClosePort(h);
}

TEST(Port, FailuresGiveTheInvalidHandle)
{
    sim::TSimPty pty;
    EXPECT_EQ(OpenPort("/nonexistent/ttyQIR", 9600, 1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenPort("", 9600, 1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenPort("/dev/null", 9600, 1), INVALID_HANDLE_VALUE); // not a tty
    EXPECT_EQ(OpenPort(pty.SlavePath(), 12345, 1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenPort(pty.SlavePath(), 9600, 4), INVALID_HANDLE_VALUE);
    // A failed open leaves nothing held.
    TPortHandle h = OpenPort(pty.SlavePath(), 9600, 1);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    ClosePort(h);

    TPortHandle invalid = INVALID_HANDLE_VALUE;
    ClosePort(invalid);
    EXPECT_EQ(invalid, INVALID_HANDLE_VALUE);
    uint32_t n = 99;
    uint8_t buf[8];
    EXPECT_FALSE(PortClearError(invalid));
    EXPECT_FALSE(PortPurge(invalid));
    EXPECT_FALSE(PortWrite(invalid, buf, 8, n));
    EXPECT_FALSE(PortRead(invalid, buf, 8, n));
}

// A port whose far end went away (a pty whose master closed, a USB adapter
// pulled) fails every operation instead of reading nothing until the time-out
// (which is no failure: a read that timed out returns true with what came);
// a speed change keeps the handle.
TEST(Port, LostPortFailsAtOnce)
{
    sim::TSimPty pty;
    TPortHandle h = OpenPort(pty.SlavePath(), 9600, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(PortSetBaud(h, 57600));
    EXPECT_EQ(PortBaud(h), 57600);
    EXPECT_EQ(pty.LineBaud(), 57600);
    EXPECT_FALSE(PortSetBaud(h, 12345));
    pty.CloseMaster();
    uint8_t buf[8] = {};
    uint32_t n = 0;
    EXPECT_FALSE(PortRead(h, buf, 8, n));
    EXPECT_FALSE(PortDiscard(h, 500, n));
    EXPECT_FALSE(PortWrite(h, buf, 8, n));
    ClosePort(h);
}

// A wait asks its cancel check slice by slice and ends at the first yes with
// what came (long before the read's time-out of more than thirty slices);
// discarding waits for the line to stay quiet.
TEST(Port, CancelAndDiscard)
{
    sim::TSimPty pty;
    TPortHandle h = OpenPort(pty.SlavePath(), 9600, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    uint8_t buf[1058] = {};
    uint32_t n = 99;
    int asked = 0;
    EXPECT_TRUE(PortRead(h, buf, sizeof buf, n, [&] { return ++asked >= 3; }));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(asked, 3);

    ASSERT_EQ(write(pty.Master(), "late reply", 10), 10);
    ASSERT_TRUE(PortDiscard(h, 100, n));
    EXPECT_EQ(n, 10u);
    ASSERT_TRUE(PortDiscard(h, 20, n));
    EXPECT_EQ(n, 0u);
    ClosePort(h);
}

// The purge drops unread input but lets written bytes reach the other side,
// and a read returns what came within its time-out.
TEST(Port, PurgeReadAndWrite)
{
    sim::TSimPty pty;
    TPortHandle h = OpenPort(pty.SlavePath(), 9600, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int fd = static_cast<int>(h);

    ASSERT_EQ(write(pty.Master(), "stale", 5), 5);
    uint32_t n = 0;
    ASSERT_TRUE(PortWrite(h, "12345678", 8, n));
    EXPECT_EQ(n, 8u);
    for (int i = 0; i < 200; ++i) {
        int pending = 0;
        ioctl(fd, FIONREAD, &pending);
        if (pending == 5) break;
        usleep(1000);
    }
    ASSERT_TRUE(PortClearError(h));
    ASSERT_TRUE(PortPurge(h));
    int pending = -1;
    ioctl(fd, FIONREAD, &pending);
    EXPECT_EQ(pending, 0);
    char out[8] = {};
    ssize_t got = 0;
    for (int i = 0; i < 200 && got < 8; ++i) {
        ssize_t r = read(pty.Master(), out + got, 8 - got);
        if (r > 0) got += r; else usleep(1000);
    }
    EXPECT_EQ(std::string(out, 8), "12345678");

    ASSERT_EQ(write(pty.Master(), "abcdefgh", 8), 8);
    uint8_t in[8] = {};
    ASSERT_TRUE(PortRead(h, in, 8, n));
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::memcmp(in, "abcdefgh", 8), 0);

    // Three bytes of eight: the read ends at its time-out with what came.
    ASSERT_EQ(write(pty.Master(), "xyz", 3), 3);
    ASSERT_TRUE(PortRead(h, in, 8, n));
    EXPECT_EQ(n, 3u);
    ClosePort(h);
}

} // namespace
