#pragma once
// Which program the loader starts for a logger it found: the device class, the
// PC version and the kind of program asked for give a program file of the
// suite's folder and its parameters, or one of the loader's two refusals.
#include <cstdint>
#include <string>
#include <vector>

struct TQirPort;
struct TRegPrototype;

namespace loader {

// The switch "a:": the kind of program to start.
enum TLoaderKind : int { lkNONE = -1, lkREADER = 0, lkONLINE = 1, lkSETUP = 2, lkFORMAT = 3, lkSHOCK = 4 };

struct TLoaderEdition {
    bool bOem = false;       // the OEM edition's programs for QirWe and QirVo
    bool bValidated = false; // "v:+" and the validated variants of the small loggers
};

struct TLoaderAction {
    enum TResult {
        laSTART,     // start sExe with Args
        laNOPROGRAM, // "Keine zu startende Applikation ausgewählt !" (after a beep)
        laNODEVICE,  // "Es konnte kein Gerät gefunden werden !" (the class has no row)
    };
    TResult Result = laNODEVICE;
    std::string sExe;              // Windows file name as the suite keeps it ("qirta_reader.exe")
    std::vector<std::string> Args; // one element per parameter, in order
};

// The choice for an identified logger. Prototype names (class 26000) count only
// as plain file names; an empty or other name gives laNOPROGRAM.
TLoaderAction LoaderAction(const TQirPort& Port, int Kind, const TLoaderEdition& Edition,
                           const TRegPrototype& Prototype);

// The demonstration programs of the choice (0 QirPe set-up, 1 QirTa set-up,
// 2 QirTa shock set-up), started with "r:d"; an empty name for any other choice.
std::string DemoProgram(int Choice);

} // namespace loader
