/*
 * Compares the "v:" switch with the build's edition and ends the process on a mismatch. The
 * decision is a pure function apart from the message and the exit. The refusal goes through a
 * replaceable handler, which must be installed before the gate runs.
 */
#include "foundation/uQirValidateSW.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"

TResString rsNoStartPermission("Sie haben keine Berechtigung zum Start dieses Programms !");
TResString rsLeaveValidated("Sie verlassen den validierten Bereich !");

namespace {
std::mutex gBoxMutex;
std::function<void(const std::string&)> gPlainBox;
} // namespace

int ValidatedStartExitCode(bool bValidated, const std::string& sSwitchValue)
{
    // Only the exact text "+" counts; "++" or an empty value is treated as no plus.
    const bool bPlus = sSwitchValue == "+";
    if (bPlus && !bValidated) return 1;
    if (!bPlus && bValidated) return 2;
    return 0;
}

void SetPlainMessageBox(std::function<void(const std::string&)> Show)
{
    std::lock_guard<std::mutex> lock(gBoxMutex);
    gPlainBox = std::move(Show);
}

void ShowPlainMessage(const std::string& sText)
{
    // Called on a copy outside the lock, so a box that itself calls SetPlainMessageBox cannot
    // deadlock on the non-recursive mutex.
    std::function<void(const std::string&)> box;
    {
        std::lock_guard<std::mutex> lock(gBoxMutex);
        box = gPlainBox;
    }
    if (box) box(sText);
    else std::fprintf(stderr, "%s\n", sText.c_str());
}

void CheckValidatedStart() { CheckValidatedStart(IsValidatedBuild); }

void CheckValidatedStart(bool bValidated)
{
    int code = ValidatedStartExitCode(bValidated, GetParamValue("v:", ""));
    if (code == 0) return;
    ShowPlainMessage(rsNoStartPermission);
    // Static destructors still run, but those of the callers' local objects do not.
    std::exit(code);
}

std::string ValidatedCaption(const std::string& Text) { return ValidatedCaption(IsValidatedBuild, Text); }

std::string ValidatedCaption(bool bValidated, const std::string& Text)
{
    return bValidated && IsInternalMode() ? ">" + Text : Text;
}
