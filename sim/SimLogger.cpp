/*
 * Plays a logger at the far end of a pseudo terminal. A thread cuts the incoming bytes into frames
 * of eight, sorts each one by sync, checksum and speed, asks the model for a reply, and lets Wire
 * add the checksum and an injected fault before the bytes are written. FMutex guards the frame
 * log, the fault queue and the line state, which the calling threads read and change while the
 * thread runs. FCond wakes those that wait for frames.
 */
#include "sim/SimLogger.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "device/uRS232c1V2.h"

namespace sim {

// ---- TSimPty ----

TSimPty::TSimPty()
{
    char name[256] = {};
    // Our own slave descriptor stays open as long as the object lives, so the master sees no
    // hang-up while the program has its port closed.
    if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    FSlavePath = name;
    termios t{};
    tcgetattr(FSlave, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(FSlave, TCSANOW, &t);
    // With a non-blocking master a full buffer makes write return EAGAIN, and HandleFrame can then
    // wait for a limited time instead of hanging the thread.
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    fcntl(FSlave, F_SETFD, FD_CLOEXEC);
}

TSimPty::~TSimPty()
{
    if (FSlave >= 0) close(FSlave);
    CloseMaster();
}

void TSimPty::CloseMaster()
{
    if (FMaster >= 0) close(FMaster);
    // The -1 makes a second call harmless: after a HangUp fault Run has already closed the master
    // when the destructor gets here.
    FMaster = -1;
}

int TSimPty::LineBaud() const
{
    termios t{};
    // Master and slave share one set of terminal settings, so this reads the speed the program set
    // on its side. A closed master gives 0.
    if (tcgetattr(FMaster, &t) != 0) return 0;
    return TermiosToBaud(cfgetospeed(&t));
}

// ---- TSimLogger ----

TSimLogger::TSimLogger(TFamily Family, std::shared_ptr<TSimModel> Model, int LoggerBaud)
    : FFamily(Family), FModel(std::move(Model))
{
    FLine.LoggerBaud = LoggerBaud;
    if (pipe2(FStopPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    FThread = std::thread([this] { Run(); });
}

TSimLogger::~TSimLogger()
{
    // The byte makes the stop pipe readable and ends poll in Run at once. The join has to come
    // before the pipe is closed, because the thread still polls it.
    char b = 1;
    (void)!write(FStopPipe[1], &b, 1);
    FThread.join();
    close(FStopPipe[0]);
    close(FStopPipe[1]);
}

int TSimLogger::LoggerBaud() const
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    return FLine.LoggerBaud;
}

void TSimLogger::Inject(TFault Kind, int Count, int Value)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    // Each queued item is used up by one reply, so Count 3 spoils the next three replies.
    for (int i = 0; i < Count; ++i) FFaults.push_back({Kind, Value});
}

bool TSimLogger::HungUp() const
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    return FbHungUp;
}

void TSimLogger::SetSilent(bool bSilent)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    FSilent = bSilent;
}

std::vector<TSimFrame> TSimLogger::Frames() const
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    return FFrames;
}

int TSimLogger::CountLocked(int Cmd, int Sub) const
{
    return static_cast<int>(std::count_if(FFrames.begin(), FFrames.end(), [&](const TSimFrame& f) {
        // The mask drops the two top bits, so a first byte of 0x85 counts as command 5. A negative
        // Sub matches any subcommand.
        return f.Kind == TFrameKind::Request && (f.Bytes[0] & 0x3F) == Cmd && (Sub < 0 || f.Bytes[1] == Sub);
    }));
}

int TSimLogger::CountRequests(int Cmd, int Sub) const
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    return CountLocked(Cmd, Sub);
}

bool TSimLogger::WaitFrames(const std::function<bool(const std::vector<TSimFrame>&)>& pred, int timeoutMs) const
{
    std::unique_lock<std::recursive_mutex> lock(FMutex);
    // The predicate runs with FMutex held; as the mutex is recursive, it may itself call locking
    // methods such as CountRequests. The result is false if the time runs out first.
    return FCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(FFrames); });
}

bool TSimLogger::WaitRequests(int Cmd, int Count, int timeoutMs, int Sub) const
{
    std::unique_lock<std::recursive_mutex> lock(FMutex);
    return FCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return CountLocked(Cmd, Sub) >= Count; });
}

void TSimLogger::Run()
{
    std::vector<uint8_t> pending;
    for (;;) {
        pollfd p[2] = {{FPty.Master(), POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
        int r = poll(p, 2, 200);
        if (r < 0 && errno != EINTR) return;
        if (p[1].revents) return;
        if (r <= 0) continue;
        if (p[0].revents & POLLIN) {
            uint8_t buf[512];
            ssize_t n = read(FPty.Master(), buf, sizeof buf);
            if (n > 0) pending.insert(pending.end(), buf, buf + n);
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            // No slave open besides ours should never happen; do not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Frames are cut by count alone: 12 pending bytes give one frame, and the other 4 wait for
        // the next read.
        while (pending.size() >= 8) {
            std::array<uint8_t, 8> frame{};
            std::copy_n(pending.begin(), 8, frame.begin());
            pending.erase(pending.begin(), pending.begin() + 8);
            HandleFrame(frame);
            std::lock_guard<std::recursive_mutex> lock(FMutex);
            if (FbHungUp) {
                FPty.CloseMaster();
                FCond.notify_all();
                return;
            }
        }
    }
}

bool TSimLogger::CheckCrc(const std::array<uint8_t, 8>& frame) const
{
    // A CRC-8 taken over the frame including its checksum comes out as 0, while the CRC-16 is
    // compared byte by byte, high byte first. Both families need the top bit of the first byte.
    if (FFamily == TFamily::Crc8) return (frame[0] & 0x80) && CalcCRC8(frame.data(), 8) == 0;
    uint16_t crc = CalcCRC16(frame.data(), 6);
    return (frame[0] & 0x80) && frame[6] == (crc >> 8) && frame[7] == (crc & 0xFF);
}

TBytes TSimLogger::Wire(TBytes reply, std::optional<TFaultItem> fault, int& delayMs) const
{
    delayMs = 0;
    // The CRC-8 link layer takes eight zero bytes for no reply (a dead line
    // reads so, and the sync frame is that), so a logger never answers that
    // way: a reply whose first eight bytes would all be 0 carries the free
    // status bit $01. Only the AllZero fault sends such bytes.
    if (FFamily == TFamily::Crc8 && reply.size() >= 7 &&
        std::all_of(reply.begin(), reply.begin() + std::min<size_t>(8, reply.size()), [](uint8_t b) { return b == 0; }))
        reply[0] = 0x01;
    TFault kind = fault ? fault->Kind : TFault::Delay;
    int value = fault ? fault->Value : 0;
    // These faults change the reply before the checksum is computed, so the program receives wrong
    // content under a matching CRC. AllZero comes after the substitution of 0x01 above and wipes
    // it out again.
    if (fault) {
        if (kind == TFault::Status && !reply.empty()) reply[0] = static_cast<uint8_t>(value);
        if (kind == TFault::NoAnswerBit && !reply.empty()) reply[0] |= 0x80;
        if (kind == TFault::Exception) {
            reply.assign(std::max<size_t>(reply.size(), 6), 0);
            reply[0] = 0x40;
            reply[5] = static_cast<uint8_t>(value);
        }
        if (kind == TFault::AllZero) std::fill(reply.begin(), reply.end(), 0);
        if (kind == TFault::Delay) delayMs = value;
    }
    TBytes wire = reply;
    size_t crcPos = wire.size();
    if (FFamily == TFamily::Crc8) {
        wire.push_back(CalcCRC8(reply.data(), static_cast<uint16_t>(reply.size())));
    } else {
        uint16_t crc = CalcCRC16(reply.data(), static_cast<uint16_t>(reply.size()));
        wire.push_back(static_cast<uint8_t>(crc >> 8));
        wire.push_back(static_cast<uint8_t>(crc & 0xFF));
    }
    // From here on the finished frame is damaged, so the checksum no longer covers the change.
    if (fault) {
        if (kind == TFault::AllZero && FFamily == TFamily::Crc8) wire.back() = 0;
        // Value picks the checksum byte: 0 or 1 for CRC-16, 0 for CRC-8. A larger one leaves the
        // frame as it is.
        if (kind == TFault::CorruptCrc && crcPos + value < wire.size()) wire[crcPos + value] ^= 0x5A;
        if (kind == TFault::SwapCrc && FFamily == TFamily::Crc16) std::swap(wire[crcPos], wire[crcPos + 1]);
        // A CRC-8 reply of 7 + 1 bytes is cut to 4.
        if (kind == TFault::Short) wire.resize(wire.size() / 2);
        if (kind == TFault::Drop) wire.clear();
    }
    return wire;
}

void TSimLogger::HandleFrame(const std::array<uint8_t, 8>& frame)
{
    TBytes wire;
    int delayMs = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(FMutex);
        TSimFrame rec;
        rec.Bytes = frame;
        rec.Baud = FPty.LineBaud();
        TSimRequest req;
        req.Frame = frame;
        // The sync test has to come first: eight zero bytes lack the top bit and would otherwise
        // be logged as BadCrc.
        if (std::all_of(frame.begin(), frame.end(), [](uint8_t b) { return b == 0; }))
            rec.Kind = TFrameKind::Sync;
        else if (!CheckCrc(frame))
            rec.Kind = TFrameKind::BadCrc;
        else if (rec.Baud != FLine.LoggerBaud && !FModel->AnySpeed(req))
            rec.Kind = TFrameKind::WrongSpeed;
        // A silent logger still logs the frame but does not ask the model, so the model's state
        // stays unchanged.
        if (rec.Kind == TFrameKind::Request && !FSilent) {
            FLine.FrameBaud = rec.Baud;
            std::optional<TBytes> reply = FModel->Answer(req, FLine);
            if (reply) {
                std::optional<TFaultItem> fault;
                // A fault is taken from the queue only when there is a reply to spoil; a request
                // without one, such as the speed switch, leaves it for the next.
                if (!FFaults.empty()) {
                    fault = FFaults.front();
                    FFaults.pop_front();
                }
                if (fault && fault->Kind == TFault::HangUp)
                    FbHungUp = true;
                else
                    wire = Wire(std::move(*reply), fault, delayMs);
                rec.Answered = !wire.empty();
            }
        }
        FFrames.push_back(rec);
    }
    // The delay and the write run without the lock, so other threads can read the log or inject
    // faults meanwhile.
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    size_t done = 0;
    while (done < wire.size()) {
        ssize_t n = write(FPty.Master(), wire.data() + done, wire.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        pollfd p{FPty.Master(), POLLOUT, 0};
        // If the buffer has no room for a second, the rest of the reply is dropped and the thread
        // goes on.
        if (poll(&p, 1, 1000) <= 0) break;
    }
    FCond.notify_all();
}

} // namespace sim
