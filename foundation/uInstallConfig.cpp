/*
 * Answers queries about the installation settings from one shared reader, loaded at the first
 * query and kept until SetInstallConfigFile asks for a fresh read. gMutex guards the file name,
 * the loaded flag and the reader.
 */
#include "foundation/uInstallConfig.h"

#include <mutex>

#include "foundation/uIniReader.h"
#include "foundation/uUserDirs.h"
#include "foundation/uWinTools1V4.h"

namespace {
std::mutex gMutex;
std::string gFileName; // empty: beside the executable
bool gLoaded = false;
TIniReader gIni;

// The caller must hold gMutex; it is not recursive, so locking it here again would not work.
const TIniReader& Ini()
{
    if (!gLoaded) {
        std::string f = gFileName.empty() ? FolderOf(ExeName()) + "/qir_install.ini" : gFileName;
        gIni.Load(f);
        // Set even when Load fails, so a missing file is not tried again at each query.
        gLoaded = true;
    }
    return gIni;
}
} // namespace

void SetInstallConfigFile(const std::string& sFileName)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gFileName = sFileName;
    gLoaded = false;
}

std::string InstallConfigFile()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gFileName.empty() ? FolderOf(ExeName()) + "/qir_install.ini" : gFileName;
}

bool InstallCodeMatches(const std::string& sSection, const std::string& sName, const std::string& sValue)
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::string code = Ini().ReadString(sSection, sName, "");
    // A missing code reads as an empty text, which must not match an empty sValue.
    return !code.empty() && code == sValue;
}

bool IsInternAccessCode(int iValue)
{
    long long code = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!TryParseInteger(Ini().ReadString("Access", "InternCode", ""), code)) return false;
    }
    return code == iValue;
}

std::string ReadInstallSetting(const std::string& sSection, const std::string& sName)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return Ini().ReadString(sSection, sName, "");
}
