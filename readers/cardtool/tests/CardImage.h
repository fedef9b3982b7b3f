#pragma once
// FAT images for the card tool's tests, made by the system's own FAT tools
// (mkfs.vfat and mtools) so the reader is checked against another writer's
// volumes. Everything lives in a temporary folder of the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <string>
#include <vector>

#include "readers/cardtool/tests/CardMirror.h"
#include "readers/cardtool/uCmdThread.h"

namespace cardtest {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadAll(const std::string& sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& sPath, const std::vector<uint8_t>& data)
{
    std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Bytes with a pattern that differs in every unit, so clearing shows.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + i / 1536);
    return v;
}

inline std::vector<uint8_t> CfgBytes(uint32_t version, uint32_t first, uint32_t last)
{
    std::vector<uint8_t> v(512, 0);
    for (int i = 0; i < 4; ++i) {
        v[size_t(i)] = uint8_t(version >> (8 * i));
        v[size_t(4 + i)] = uint8_t(first >> (8 * i));
        v[size_t(8 + i)] = uint8_t(last >> (8 * i));
    }
    return v;
}

// A temporary folder with one image and one card folder.
class TCardImage {
public:
    TCardImage()
    {
        const char* t = std::getenv("TMPDIR");
        std::string base = (t && *t) ? t : "/tmp";
        std::string tmpl = base + "/qir_card_XXXXXX";
        std::vector<char> b(tmpl.begin(), tmpl.end());
        b.push_back(0);
        FDir = ::mkdtemp(b.data()) ? b.data() : "";
        fs::create_directories(Folder());
        FMkfs = FindTool("mkfs.vfat");
        FMtools = FindTool("mtools");
    }
    ~TCardImage()
    {
        cardtool::CloseSectorHandle();
        std::error_code ec;
        if (!FDir.empty()) fs::remove_all(FDir, ec);
    }
    TCardImage(const TCardImage&) = delete;
    TCardImage& operator=(const TCardImage&) = delete;

    std::string Dir() const { return FDir; }
    std::string Image() const { return FDir + "/card.img"; }
    std::string Folder() const { return FDir + "/card"; }

    // fatBits 12, 16 or 32; kib size of the image; spc sectors per cluster; fats copies.
    void Format(int fatBits, int kib, int spc, int fats = 2, const std::string& sLabel = "QIRCARD")
    {
        ASSERT_FALSE(FMkfs.empty()) << "mkfs.vfat (dosfstools) is missing";
        ASSERT_FALSE(FMtools.empty()) << "mtools is missing";
        std::string out;
        ASSERT_EQ(RunTool({FMkfs, "-C", "-F", std::to_string(fatBits), "-s", std::to_string(spc), "-f",
                       std::to_string(fats), "-n", sLabel, Image(), std::to_string(kib)},
                      &out),
                  0)
            << out;
    }

    int Mtool(const std::string& sTool, std::vector<std::string> args, std::string* out = nullptr)
    {
        return RunMtool(Image(), sTool, std::move(args), out);
    }

    // Puts bytes onto the image under a name (as a long name when it needs one).
    void Put(const std::string& sName, const std::vector<uint8_t>& data)
    {
        const std::string src = FDir + "/put.tmp";
        WriteAll(src, data);
        std::string out;
        ASSERT_EQ(Mtool("mcopy", {"-o", src, "::" + sName}, &out), 0) << out;
        fs::remove(src);
    }
    void Del(const std::string& sName)
    {
        std::string out;
        ASSERT_EQ(Mtool("mdel", {"::" + sName}, &out), 0) << out;
    }
    // The cluster runs of a file as mtools sees them: {first, last} per run.
    std::vector<std::pair<uint32_t, uint32_t>> Runs(const std::string& sName)
    {
        std::string out;
        Mtool("mshowfat", {"::" + sName}, &out);
        std::vector<std::pair<uint32_t, uint32_t>> r;
        std::regex re("<(\\d+)(?:-(\\d+))?>");
        for (std::sregex_iterator it(out.begin(), out.end(), re), end; it != end; ++it) {
            const uint32_t a = uint32_t(std::stoul((*it)[1]));
            r.push_back({a, (*it)[2].matched ? uint32_t(std::stoul((*it)[2])) : a});
        }
        return r;
    }
    // A contiguous qir.dat of `units` units and the qir.cfg that belongs to it.
    void PreparedCard(uint32_t units)
    {
        Put("qir.dat", Pattern(size_t(units) * 1536));
        const auto r = Runs("qir.dat");
        ASSERT_EQ(r.size(), 1u);
        Put("qir.cfg", CfgBytes(1, r[0].first, r[0].second));
    }
    // Copies a file of the image into the card folder, as a mount would show it.
    void ShowInFolder(const std::string& sName)
    {
        std::string out;
        ASSERT_EQ(Mtool("mcopy", {"-n", "::" + sName, Folder() + "/" + sName}, &out), 0) << out;
    }
    // Makes the free space of the image a patchwork, so the next file is segmented.
    void FragmentFreeSpace()
    {
        Put("hole.bin", std::vector<uint8_t>(600, 1));
        Put("keep.bin", std::vector<uint8_t>(600, 2));
        Del("hole.bin");
        // FAT32 keeps a hint where free clusters begin, and mtools follows it
        // past the hole: point it back to the start of the data area.
        std::fstream f(Image(), std::ios::in | std::ios::out | std::ios::binary);
        uint8_t boot[512] = {};
        f.read(reinterpret_cast<char*>(boot), sizeof boot);
        if (f && std::memcmp(boot + 82, "FAT32", 5) == 0) {
            const uint8_t hint[4] = {2, 0, 0, 0};
            f.seekp(std::streamoff(boot[48] | boot[49] << 8) * 512 + 492);
            f.write(reinterpret_cast<const char*>(hint), sizeof hint);
        }
    }
    // Free bytes of the volume as mtools counts them.
    int64_t FreeBytes() { return ImageFreeBytes(Image()); }

private:
    std::string FDir, FMkfs, FMtools;
};

// The card's files in the folder, mirrored onto the image.
inline std::unique_ptr<cardtool::TCardFiles> MirroredFiles(const TCardImage& img)
{
    return std::make_unique<TMirroredCardFiles>(img.Image(), img.Folder());
}

// The device list of one image, mounted on the card folder (or on none).
inline void UseImage(const TCardImage& img, bool bWithFolder = true)
{
    const std::string sImage = img.Image(), sRoot = bWithFolder ? img.Folder() : std::string();
    cardtool::DeviceList.Source = [sImage, sRoot] {
        cardtool::TDeviceCandidate c;
        c.sPath = sImage;
        c.sRoot = sRoot;
        c.sFsType = "vfat";
        c.bRemovable = true;
        c.DevType = 2;
        return std::vector<cardtool::TDeviceCandidate>{c};
    };
}

// Command 0, then the command on drive 0: the chain the main window runs.
inline cardtool::TCmdThread::TResult RunChain(int cmd)
{
    auto r = cardtool::TCmdThread(0, cardtool::cmdFIND).RunCommand();
    if (r.Code != tmDONE) return r;
    if (cardtool::DriveList.count() == 0) return {tmERROR, cardtool::rsNoDriveFound};
    cardtool::SelectedDrive = 0;
    return cardtool::TCmdThread(0, cmd).RunCommand();
}

} // namespace cardtest
