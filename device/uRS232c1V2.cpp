#include "device/uRS232c1V2.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "foundation/uClock.h"

namespace {

// The mode each open handle was opened in (it sets the read time-out).
std::mutex gPortsMutex;
std::map<int, uint8_t> gPortModes;

bool PortMode(TPortHandle hPort, uint8_t& Mode)
{
    std::lock_guard<std::mutex> lock(gPortsMutex);
    auto it = gPortModes.find(static_cast<int>(hPort));
    if (it == gPortModes.end()) return false;
    Mode = it->second;
    return true;
}

// A modem-line ioctl that a tty without modem lines refuses is not a failure.
bool SetModemLine(int fd, int line)
{
    if (ioctl(fd, TIOCMBIS, &line) == 0) return true;
    return errno == ENOTTY || errno == EINVAL || errno == ENOTSUP;
}

bool ConfigurePort(int fd, int Baud, uint8_t Mode, const TPortCancel& Cancelled)
{
    unsigned speed = BaudToTermios(Baud);
    if (speed == 0) return false;
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    t.c_iflag |= IGNBRK;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = 32;
    t.c_cc[VSTOP] = 32;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
    // Driver buffer sizes (1600 / 2000 bytes) are hints the tty layer does not take.
    if (!SetModemLine(fd, TIOCM_DTR)) return false;
    if (Mode == cPortModeModular || Mode == cPortModeProbeModular) {
        if (!SetModemLine(fd, TIOCM_RTS)) return false;
        PortPause(500, Cancelled);
    }
    return true;
}

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits until fd is ready for events, the deadline passed or cancel says so;
// false on an error or a lost port (POLLHUP, POLLERR, POLLNVAL: a tty whose
// device went away reports these together with POLLIN, and reads 0 for ever).
bool WaitReady(int fd, short events, int64_t deadline, const TPortCancel& cancelled, bool& ready)
{
    for (;;) {
        int64_t left = deadline - NowMs();
        if (left < 0) left = 0;
        if (cancelled && left > cPortCancelSliceMs) left = cPortCancelSliceMs;
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r > 0) {
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
            if (p.revents & events) {
                ready = true;
                return true;
            }
        }
        if (NowMs() >= deadline || (cancelled && cancelled())) {
            ready = false;
            return true;
        }
    }
}

constexpr std::array<std::pair<int, unsigned>, 19> kSpeeds{{
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
    {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    {460800, B460800},
}};

} // namespace

unsigned BaudToTermios(int Baud)
{
    for (auto& s : kSpeeds)
        if (s.first == Baud) return s.second;
    return 0;
}

int TermiosToBaud(unsigned Speed)
{
    for (auto& s : kSpeeds)
        if (s.second == Speed) return s.first;
    return 0;
}

std::string PortPath(const std::string& sPort)
{
    if (sPort.find('/') != std::string::npos) return sPort;
    return "/dev/" + sPort;
}

void PortPause(int64_t ms, const TPortCancel& Cancelled)
{
    while (ms > 0 && !(Cancelled && Cancelled())) {
        const int64_t step = std::min<int64_t>(ms, cPortCancelSliceMs);
        Clock().SleepMs(step);
        ms -= step;
    }
}

namespace {
std::atomic<int> gReadTimeoutFloorMs{0};
} // namespace

void SetPortReadTimeoutFloorMs(int Ms) { gReadTimeoutFloorMs = Ms; }

int PortReadTimeoutMs(uint8_t Mode, uint32_t n)
{
    if (Mode == cPortModeModular || Mode == cPortModeProbeModular) return 1000;
    return 500 + static_cast<int>(n);
}

TPortHandle OpenPort(const std::string& sPort, int Baud, uint8_t Mode, const TPortCancel& Cancelled)
{
    if (sPort.empty() || Mode > cPortModeProbeCrc8) return INVALID_HANDLE_VALUE;
    int fd = ::open(PortPath(sPort).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    // Without sharing: flock holds against every process of ours (root included),
    // TIOCEXCL against other programs that open the tty.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    bool ok = false;
    try {
        ok = ConfigurePort(fd, Baud, Mode, Cancelled);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> lock(gPortsMutex);
    gPortModes[fd] = Mode;
    return fd;
}

void ClosePort(TPortHandle& hPort)
{
    if (hPort == INVALID_HANDLE_VALUE) return;
    int fd = static_cast<int>(hPort);
    {
        std::lock_guard<std::mutex> lock(gPortsMutex);
        gPortModes.erase(fd);
    }
    // The exclusive flag outlives this handle while another one keeps the tty
    // open (a simulated logger keeps its slave side open): clear it, or the
    // reopen after a speed switch fails.
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    hPort = INVALID_HANDLE_VALUE;
}

uint16_t UpdateCRC16(uint16_t Crc, const void* Data, std::size_t Len)
{
    auto p = static_cast<const uint8_t*>(Data);
    for (std::size_t i = 0; i < Len; ++i) {
        Crc ^= p[i];
        for (int b = 0; b < 8; ++b) Crc = (Crc & 1) ? static_cast<uint16_t>((Crc >> 1) ^ 0xA001) : static_cast<uint16_t>(Crc >> 1);
    }
    return Crc;
}

uint16_t CalcCRC16(const void* Data, uint16_t Len)
{
    return UpdateCRC16(0xFFFF, Data, Len);
}

namespace {
constexpr std::array<uint8_t, 256> MakeCrc8Table()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        uint8_t c = static_cast<uint8_t>(i);
        for (int b = 0; b < 8; ++b) c = (c & 1) ? static_cast<uint8_t>((c >> 1) ^ 0x8C) : static_cast<uint8_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr auto kCrc8Table = MakeCrc8Table();
} // namespace

uint8_t CalcCRC8(const void* Data, uint16_t Len)
{
    auto p = static_cast<const uint8_t*>(Data);
    uint8_t crc = 0;
    for (uint16_t i = 0; i < Len; ++i) crc = kCrc8Table[crc ^ p[i]];
    return crc;
}

bool PortClearError(TPortHandle hPort)
{
    uint8_t mode;
    if (!PortMode(hPort, mode)) return false;
    return fcntl(static_cast<int>(hPort), F_GETFL) != -1;
}

bool PortPurge(TPortHandle hPort)
{
    uint8_t mode;
    if (!PortMode(hPort, mode)) return false;
    return tcflush(static_cast<int>(hPort), TCIFLUSH) == 0;
}

namespace {
// Moves Len bytes by op (read or write) until done, the deadline passed or
// the wait was cancelled; false on a port error or a lost port.
template <class TOp>
bool MoveBytes(TPortHandle hPort, short events, int timeoutMs, uint32_t Len, uint32_t& Done,
               const TPortCancel& cancelled, TOp op)
{
    Done = 0;
    int fd = static_cast<int>(hPort);
    int64_t deadline = NowMs() + timeoutMs;
    bool polledReady = false;
    while (Done < Len) {
        ssize_t n = op(fd, Done);
        if (n > 0) {
            Done += static_cast<uint32_t>(n);
            polledReady = false;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // A raw tty with VMIN = 0 reads 0 when nothing is there yet; 0 after
        // poll said there was something is the end of file of a lost port.
        if (n == 0 && polledReady) return false;
        bool ready = false;
        if (!WaitReady(fd, events, deadline, cancelled, ready)) return false;
        if (!ready) break; // time-out or cancel: the caller sees the short count
        polledReady = true;
    }
    return true;
}
} // namespace

bool PortWrite(TPortHandle hPort, const void* Data, uint32_t Len, uint32_t& Written, const TPortCancel& Cancelled)
{
    Written = 0;
    uint8_t mode;
    if (!PortMode(hPort, mode)) return false;
    auto p = static_cast<const uint8_t*>(Data);
    return MoveBytes(hPort, POLLOUT, cPortWriteTimeoutMs, Len, Written, Cancelled,
                     [&](int fd, uint32_t done) { return ::write(fd, p + done, Len - done); });
}

bool PortRead(TPortHandle hPort, void* Data, uint32_t Len, uint32_t& Read, const TPortCancel& Cancelled)
{
    Read = 0;
    uint8_t mode;
    if (!PortMode(hPort, mode)) return false;
    auto p = static_cast<uint8_t*>(Data);
    const int timeoutMs = std::max(PortReadTimeoutMs(mode, Len), gReadTimeoutFloorMs.load());
    return MoveBytes(hPort, POLLIN, timeoutMs, Len, Read, Cancelled,
                     [&](int fd, uint32_t done) { return ::read(fd, p + done, Len - done); });
}

bool PortDiscard(TPortHandle hPort, int QuietMs, uint32_t& Discarded, const TPortCancel& Cancelled)
{
    return PortDiscard(hPort, QuietMs, QuietMs, Discarded, Cancelled);
}

bool PortDiscard(TPortHandle hPort, int FirstMs, int QuietMs, uint32_t& Discarded, const TPortCancel& Cancelled)
{
    Discarded = 0;
    uint8_t mode;
    if (!PortMode(hPort, mode)) return false;
    uint8_t buf[256];
    for (;;) {
        uint32_t got = 0;
        // Each read waits that long at most for its first byte.
        bool ok = MoveBytes(hPort, POLLIN, Discarded == 0 ? FirstMs : QuietMs, 1, got, Cancelled,
                            [&](int fd, uint32_t) { return ::read(fd, buf, sizeof buf); });
        if (!ok) return false;
        if (got == 0) return true;
        Discarded += got;
        if (Cancelled && Cancelled()) return true;
    }
}

int PortQuietMs(int Baud)
{
    // Ten bits a character; four characters.
    constexpr int cChars = 4;
    const int ms = Baud > 0 ? (cChars * 10 * 1000 + Baud - 1) / Baud : 0;
    return std::max(ms, cPortQuietFloorMs);
}

bool PortSetBaud(TPortHandle hPort, int Baud)
{
    uint8_t mode;
    if (!PortMode(hPort, mode)) return false;
    unsigned speed = BaudToTermios(Baud);
    if (speed == 0) return false;
    int fd = static_cast<int>(hPort);
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
    // TCSADRAIN: a request written just before still leaves at the old speed.
    return tcsetattr(fd, TCSADRAIN, &t) == 0;
}

int PortBaud(TPortHandle hPort)
{
    termios t{};
    if (hPort == INVALID_HANDLE_VALUE || tcgetattr(static_cast<int>(hPort), &t) != 0) return 0;
    return TermiosToBaud(cfgetospeed(&t));
}
