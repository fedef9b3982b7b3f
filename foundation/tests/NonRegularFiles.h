#pragma once
// Paths that are no regular files, as a user may name one for an input: a
// FIFO without a writer (opening it for reading waits for one), a socket, a
// device and a folder.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TSpecialFile {
    const char* sKind;
    std::string sPath;
};

// Makes them in Dir (with its trailing "/"), each named NAME with the kind
// before it ("fifo.qir"); the device is /dev/null.
inline std::vector<TSpecialFile> MakeSpecialFiles(const std::string& Dir, const std::string& Name = ".qir")
{
    std::vector<TSpecialFile> files;
    const std::string fifo = Dir + "fifo" + Name;
    if (::mkfifo(fifo.c_str(), 0600) == 0) files.push_back({"FIFO", fifo});
    const std::string socket = Dir + "socket" + Name;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && socket.size() < sizeof addr.sun_path) {
        std::memcpy(addr.sun_path, socket.c_str(), socket.size() + 1);
        // The socket's file stays after its descriptor is closed.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) files.push_back({"socket", socket});
    }
    if (fd >= 0) ::close(fd);
    const std::string folder = Dir + "folder" + Name;
    std::error_code ec;
    if (std::filesystem::create_directory(folder, ec)) files.push_back({"folder", folder});
    files.push_back({"device", "/dev/null"});
    return files;
}

// While it lives, a reader waiting in the open of the FIFO is let go after
// TimeoutMs (its other end is opened and closed, so the reader reads the end
// of the file): a program or test that would wait there for ever fails
// instead of hanging.
class TFifoRelease {
public:
    explicit TFifoRelease(std::string Fifo, int TimeoutMs = 20000)
        : FThread([this, fifo = std::move(Fifo), TimeoutMs] {
              std::unique_lock<std::mutex> lock(FMutex);
              const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
              if (FCond.wait_until(lock, end, [this] { return FStop; })) return;
              while (!FCond.wait_for(lock, std::chrono::milliseconds(50), [this] { return FStop; })) {
                  // Succeeds only while a reader waits in its open.
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) ::close(fd);
              }
          })
    {
    }
    ~TFifoRelease()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FCond.notify_all();
        FThread.join();
    }
    TFifoRelease(const TFifoRelease&) = delete;
    TFifoRelease& operator=(const TFifoRelease&) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FCond;
    bool FStop = false;
    std::thread FThread;
};
