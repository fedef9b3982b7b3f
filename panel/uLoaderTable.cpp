/*
 * Turns an identified logger and a wanted kind of program into a file name and its ordered
 * parameters. RowOf picks a row of five entries by class, PC version and OEM edition, in part
 * through Set; ApplyValidated then rewrites that row when both the edition and the row ask for it.
 * LoaderAction takes the entry for the kind, or, for class 26000, which has no row, the names of
 * the prototype. A row is built anew on each call, so changing it in place touches no shared
 * state.
 */
#include "panel/uLoaderTable.h"

#include "device/uQirPortList.h"
#include "foundation/uQirReg1V0.h"
#include "panel/uProgramNames.h"

#include <array>
#include <optional>

namespace loader {

namespace {

// One program of a row: the file and the start action ("r:" value), or none.
struct TEntry {
    const char* sExe = nullptr; // null: the kind has no program
    const char* sR = nullptr;   // null: no "r:" parameter
};

struct TRow {
    // The index is the TLoaderKind value, so the entries stand in the order reader, online,
    // set-up, format, shock. An entry left as {} has a null sExe and ends in laNOPROGRAM.
    std::array<TEntry, 5> Kinds; // by TLoaderKind
    bool bPortText = false;      // "n:" with the port's description
    bool bValidatedRules = false;
};

// The validated variants apply to the small loggers' set-up, reader and online programs.
constexpr bool cVal = true;

TRow Set(const char* reader, const char* online, const char* setup, bool portText = true, bool val = false)
{
    // Set-up and format share one program and differ only in "r:s" and "r:f"; the shock entry
    // stays empty until a caller fills it.
    return {{{{reader, "r:r"}, {online, "r:o"}, {setup, "r:s"}, {setup, "r:f"}, {}}}, portText, val};
}

std::optional<TRow> RowOf(uint16_t idClass, uint16_t verPc, bool bOem)
{
    switch (idClass) {
    case 1:
        return TRow{{{{"qirka_reader.exe", "r:y"},
                      {"qirka_online.exe", "r:y"},
                      {"qirka_set_up.exe", "r:y"},
                      {"qirka_format.exe", nullptr},
                      {}}},
                    false,
                    false};
    case 0x6400:
    case 0x6500:
    case 0x6600:
        return TRow{{{{"QirZeb_reader.exe", "r:y"},
                      {"QirZeb_set_up.exe", "r:o"},
                      {"QirZeb_set_up.exe", "r:s"},
                      {"QirZeb_set_up.exe", "r:f"},
                      {}}},
                    false,
                    false};
    case 0x6601:
        // Versions below 0x0600, such as 0x05FF, get the qirpeb programs; 0x0600 and above get
        // qirpe.
        if (verPc < 0x0600) return Set("qirpeb_reader.exe", "qirpeb_online.exe", "qirpeb_set_up.exe", true, cVal);
        return Set("qirpe_reader.exe", "qirpe_online.exe", "qirpe_set_up.exe", true, cVal);
    case 0x6602: {
        TRow r = Set("qirmu_reader.exe", "qirmu_set_up.exe", "qirmu_set_up.exe", false);
        r.Kinds[lkREADER].sR = "r:dir";
        return r;
    }
    case 0x6603:
    case 0x6604:
        return Set("qirpeb_reader.exe", "qirpeb_online.exe", "qirpeb_set_up.exe", true, cVal);
    case 0x6605:
    case 0x660E:
        // Leaves val at false, so the validated rules do not reach the OEM programs: they start
        // without "v:+" and with the parameters from Set.
        if (bOem) return Set("fyn_reader.exe", "fyn_online.exe", "fyn_set_up.exe");
        return Set("qirwe_reader.exe", "qirwe_online.exe", "qirwe_set_up.exe", true, cVal);
    case 0x6606: {
        TRow r = Set("qirta_reader.exe", "qirta_online.exe", "qirta_set_up.exe", true, cVal);
        r.Kinds[lkSHOCK] = {"qirta_shock.exe", "r:y"};
        return r;
    }
    case 0x6607:
        return Set("qirsu_reader.exe", "qirsu_online.exe", "qirsu_set_up.exe", true, cVal);
    case 0x6608:
        return Set("qirxa_online.exe", "qirxa_online.exe", "qirxa_set_up.exe");
    case 0x660B:
        // Here the b variant belongs to the newer versions: 0x02FF still gives qirlo, 0x0300 gives
        // qirlob.
        if (verPc < 0x0300) return Set("qirlo_reader.exe", "qirlo_online.exe", "qirlo_set_up.exe");
        return Set("qirlob_reader.exe", "qirlob_online.exe", "qirlob_set_up.exe");
    case 0x660C: {
        TRow r = Set("qirne_reader.exe", "qirne_set_intern.exe", "qirne_set_up.exe");
        // Only the file changes and "r:f" stays, so online and format run the same program and
        // differ by parameter.
        r.Kinds[lkFORMAT].sExe = "qirne_set_intern.exe";
        return r;
    }
    default:
        return std::nullopt;
    }
}

// The validated edition: "v:+" first, "r:y" for reading and the live view,
// the live view in the set-up program of the loggers that have it there, no
// shock set-up.
void ApplyValidated(uint16_t idClass, TRow& r)
{
    r.Kinds[lkREADER].sR = "r:y";
    r.Kinds[lkONLINE].sR = "r:y";
    // The other validated classes, 0x6601, 0x6603 and 0x6604, keep their own online program and
    // change only its parameter.
    if (idClass == 0x6605 || idClass == 0x660E || idClass == 0x6606 || idClass == 0x6607)
        r.Kinds[lkONLINE].sExe = r.Kinds[lkSETUP].sExe;
    r.Kinds[lkSHOCK] = {};
}

} // namespace

TLoaderAction LoaderAction(const TQirPort& Port, int Kind, const TLoaderEdition& Edition,
                           const TRegPrototype& Prototype)
{
    TLoaderAction a;
    std::string sExe;
    const char* sR = nullptr;
    bool bPortText = true;
    bool bValidated = false;
    if (Port.id_class == 26000) {
        static constexpr const char* cR[] = {"r:r", "r:o", "r:s", "r:f"};
        // Guards the two four-element arrays: shock or lkNONE leaves sExe empty, and the name
        // check below refuses it.
        if (Kind >= lkREADER && Kind <= lkFORMAT) {
            const std::string* names[] = {&Prototype.ReaderExe, &Prototype.OnlineExe, &Prototype.SetupExe,
                                          &Prototype.FormatExe};
            sExe = *names[Kind];
            sR = cR[Kind];
        }
        if (!IsPlainFileName(sExe)) {
            a.Result = TLoaderAction::laNOPROGRAM;
            return a;
        }
    } else {
        auto row = RowOf(Port.id_class, Port.id_ver_pc, Edition.bOem);
        // Checked before the kind, so an unknown class gives laNODEVICE even when no kind was
        // chosen.
        if (!row) {
            a.Result = TLoaderAction::laNODEVICE;
            return a;
        }
        bValidated = Edition.bValidated && row->bValidatedRules;
        if (bValidated) ApplyValidated(Port.id_class, *row);
        // The range test must come before the indexing. As ApplyValidated has already run, class
        // 0x6606 with lkSHOCK gives laNOPROGRAM under the validated rules, although RowOf names
        // qirta_shock.exe.
        if (Kind < lkREADER || Kind > lkSHOCK || !row->Kinds[Kind].sExe) {
            a.Result = TLoaderAction::laNOPROGRAM;
            return a;
        }
        sExe = row->Kinds[Kind].sExe;
        sR = row->Kinds[Kind].sR;
        bPortText = row->bPortText;
    }
    a.Result = TLoaderAction::laSTART;
    a.sExe = sExe;
    // Example: class 0x6606, validated, lkONLINE gives qirta_set_up.exe with "v:+", "r:y", "p:"
    // plus the port and "n:" plus its description. Class 1 with lkFORMAT has neither sR nor port
    // text and gets "p:" alone.
    if (bValidated) a.Args.push_back("v:+");
    if (sR) a.Args.push_back(sR);
    a.Args.push_back("p:" + Port.port);
    if (bPortText) a.Args.push_back("n:" + GetPortText(Port));
    return a;
}

std::string DemoProgram(int Choice)
{
    switch (Choice) {
    case 0: return "qirpeb_set_up.exe";
    case 1: return "qirta_set_up.exe";
    case 2: return "qirta_shock.exe";
    default: return {};
    }
}

} // namespace loader
