#pragma once
// The comm thread of the QirKa reader: one job per thread on the modular
// family's link (115200 baud, CRC-16). Before every job it identifies the
// interface and the base module; job 1 (READ INFO) reads the logger's texts
// and its modules and finds the recordings in every module's ring; job 2
// (READ DATA) reads the channel descriptions and the pages of the selected
// recordings. It fills the window's TModuls while the window waits for its
// done or error message.
//
// Messages (WM_COMM_THREAD): tmSTARTED and tmDONE with the job, tmERROR with
// the EQir code, tmPROGRESS with a percentage, cMsgMemoryAnomaly when the
// record search met a skipped header.
//
// The logger password (base parameter memory 250..254) is read from the
// device and compared with what the user typed; it is never logged.
#include <functional>
#include <optional>
#include <string>

#include "device/uCommThread1V0.h"
#include "modular/uModul.h"

namespace modular {

constexpr int cmdREAD_INFO = 1;
constexpr int cmdREAD_DATA = 2;
// The memory shows an anomaly: a record was found after a skipped header.
constexpr unsigned cMsgMemoryAnomaly = 100;

// Six BCD digits of three bytes, most significant first; "?" when a nibble is above 9.
std::string BcdToStr(uint8_t B1, uint8_t B2, uint8_t B3);
// An air-box recording's name from the word in bytes 12-13 of its start page:
// "Log" + (W shr 1) in four digits; static when bit 0 is clear.
TGulvoAirBox AirBoxName(uint16_t W);

// The pages of the module's selected records, read one by one through
// ReadPage (the whole page r) and kept as decoder pages of the flavour; a
// record whose last page lies before its start page in ring order stays
// empty. Counted is called before each page is read.
void ReadSelectedPages(TModul& Modul, TFlavour Flavour, const std::function<void(uint16_t r, TPage& Page)>& ReadPage,
                       const std::function<void()>& Counted);
// The pages ReadSelectedPages reads for the module's selected records.
int SelectedPageCount(const TModul& Modul);
// One page more of Total done: Post gets the new percentage when it differs
// from LastPercent (nothing while Total is 0).
void CountPage(int& Done, int Total, int LastPercent, const std::function<void(int)>& Post);

class TReaderCommThread : public TCommThread {
public:
    TReaderCommThread(HWND hWindow, TAddReport AddReport, const std::string& sPort);

    // FModuls := Moduls, then the job.
    void Start(int iCmd, TModuls* Moduls);

    // The password dialog, run on the main thread: the text entered, or
    // nothing when cancelled. Without it a logger with a password is refused.
    std::function<std::optional<std::string>()> OnAskPassword;

protected:
    void ExecuteCmd() override;

private:
    void Identify();
    void ReadInfoJob();
    void ReadDataJob();
    void ReadModule(int m, TModul& Modul);
    void ReadRecordPages(TModul& Modul);
    void ReadAirBoxNames(TModul& Modul);
    // Reads n bytes of real page r of the module's memory into Page.
    void ReadPage(const TMemory& Memory, uint16_t r, uint16_t n, TPage& Page);
    std::string ReadPassword();
    // Mode, record state and the job's opening lock, both jobs alike.
    void CheckLogger();
    // The texts of a reply, bytes From..To as characters, trimmed.
    std::string RxText(uint16_t From, uint16_t To) const;
    void ModuleRequest(int m, uint8_t Sub, uint8_t P3 = 0, uint8_t P4 = 0, uint8_t P5 = 0);
    void SetAccess(int m, bool bExternal);
    void ModuleReport(int m, const std::string& sText) const;
    void PostProgress(int Percent);

    TModuls* FModuls = nullptr;
    int FnProgressPages = 0;
    int FnProgress = 0;
    bool FbPwd = false;
    int FVariation = 0;
    bool FMemErr = false;
    int64_t FReadDay = 0; // the PC's day of the job, days since 2000-01-01, for the pages' dates
    int FLastPercent = -1;
};

} // namespace modular
