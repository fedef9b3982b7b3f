/*
 * Builds and checks program file names and starts a program without waiting for it.
 */
#include "panel/uProgramNames.h"

#include "foundation/uWinTools1V4.h"

std::string LoaderExe(bool bOem)
{
    return bOem ? "fyn_loader.exe" : "Loader.exe";
}

bool IsPlainFileName(const std::string& Name)
{
    if (Name.empty() || Name == "." || Name == "..") return false;
    // Taken as unsigned, so the bytes of UTF-8 letters, 0x80 and up, pass instead of counting as
    // control characters.
    for (unsigned char c : Name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string JoinFolder(const std::string& sFolder, const std::string& Name)
{
    if (sFolder.empty() || sFolder.back() == '/') return sFolder + Name;
    return sFolder + "/" + Name;
}

bool RunDetached(const std::vector<std::string>& Args)
{
    int code = 0;
    return RunProcessEx(Args, SW_SHOWNORMAL, 0, code);
}
