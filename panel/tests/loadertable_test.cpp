// The loader's choice of program: every device class and PC-version row, every
// kind, the OEM and validated variants, and the refusals.
#include <gtest/gtest.h>

#include "device/uQirPortList.h"
#include "foundation/uQirReg1V0.h"
#include "panel/uLoaderTable.h"
#include "panel/uProgramNames.h"

namespace {

using loader::LoaderAction;
using loader::TLoaderAction;
using loader::TLoaderEdition;
using V = std::vector<std::string>;

const std::string P = "p:ttyUSB3";
const std::string N = "n:ttyUSB3, SN12345, Lager1";

TQirPort Port(uint16_t idClass, uint16_t verPc)
{
    TQirPort p;
    p.port = "ttyUSB3";
    p.id_class = idClass;
    p.id_ver_pc = verPc;
    p.id_sn = 12345;
    p.id_name = "Lager1";
    p.error = mpeOK;
    return p;
}

TRegPrototype Prototype()
{
    TRegPrototype p{};
    p.VersionPC = 0x0105;
    p.ReaderExe = "proto_reader.exe";
    p.OnlineExe = "proto_online.exe";
    p.SetupExe = "proto_set_up.exe";
    p.FormatExe = "proto_format.exe";
    return p;
}

struct TCase {
    uint16_t idClass;
    uint16_t verPc;
    int kind;
    TLoaderEdition edition;
    const char* exe; // null: laNOPROGRAM
    V args;
};

constexpr TLoaderEdition cStd{false, false};
constexpr TLoaderEdition cOem{true, false};
constexpr TLoaderEdition cVal{false, true};

// The program and parameters for each class, version row and kind.
const TCase cCases[] = {
    // QirKa: "r:y" for reader, online and set-up, the format program with the port alone.
    {1, 0x0100, 0, cStd, "qirka_reader.exe", {"r:y", P}},
    {1, 0x0100, 1, cStd, "qirka_online.exe", {"r:y", P}},
    {1, 0x0100, 2, cStd, "qirka_set_up.exe", {"r:y", P}},
    {1, 0x0100, 3, cStd, "qirka_format.exe", {P}},
    {1, 0x0100, 4, cStd, nullptr, {}},
    // Zeb HT, Zeb AP and QirPeA: the Zeb programs, no "n:".
    {0x6400, 0x0100, 0, cStd, "QirZeb_reader.exe", {"r:y", P}},
    {0x6500, 0x0100, 1, cStd, "QirZeb_set_up.exe", {"r:o", P}},
    {0x6600, 0x0100, 2, cStd, "QirZeb_set_up.exe", {"r:s", P}},
    {0x6600, 0x0100, 3, cStd, "QirZeb_set_up.exe", {"r:f", P}},
    {0x6400, 0x0100, 4, cStd, nullptr, {}},
    // The prototype: the programs of the settings.
    {26000, 0x0105, 0, cStd, "proto_reader.exe", {"r:r", P, N}},
    {26000, 0x0105, 1, cStd, "proto_online.exe", {"r:o", P, N}},
    {26000, 0x0105, 2, cStd, "proto_set_up.exe", {"r:s", P, N}},
    {26000, 0x0105, 3, cStd, "proto_format.exe", {"r:f", P, N}},
    {26000, 0x0105, 4, cStd, nullptr, {}},
    // QirPeB below PC version 6.00, from 6.00 the QirPe programs.
    {0x6601, 0x0563, 0, cStd, "qirpeb_reader.exe", {"r:r", P, N}},
    {0x6601, 0x05FF, 1, cStd, "qirpeb_online.exe", {"r:o", P, N}},
    {0x6601, 0x05FF, 2, cStd, "qirpeb_set_up.exe", {"r:s", P, N}},
    {0x6601, 0x05FF, 3, cStd, "qirpeb_set_up.exe", {"r:f", P, N}},
    {0x6601, 0x0600, 0, cStd, "qirpe_reader.exe", {"r:r", P, N}},
    {0x6601, 0x0600, 1, cStd, "qirpe_online.exe", {"r:o", P, N}},
    {0x6601, 0x0600, 2, cStd, "qirpe_set_up.exe", {"r:s", P, N}},
    {0x6601, 0x0700, 3, cStd, "qirpe_set_up.exe", {"r:f", P, N}},
    {0x6601, 0x0600, 4, cStd, nullptr, {}},
    // QirMu: "r:dir" for the reader, no "n:".
    {0x6602, 0x0100, 0, cStd, "qirmu_reader.exe", {"r:dir", P}},
    {0x6602, 0x0100, 1, cStd, "qirmu_set_up.exe", {"r:o", P}},
    {0x6602, 0x0100, 2, cStd, "qirmu_set_up.exe", {"r:s", P}},
    {0x6602, 0x0100, 3, cStd, "qirmu_set_up.exe", {"r:f", P}},
    // QirRiA and QirRiB: the QirPeB programs.
    {0x6603, 0x0100, 0, cStd, "qirpeb_reader.exe", {"r:r", P, N}},
    {0x6604, 0x0700, 1, cStd, "qirpeb_online.exe", {"r:o", P, N}},
    {0x6603, 0x0100, 2, cStd, "qirpeb_set_up.exe", {"r:s", P, N}},
    {0x6604, 0x0100, 3, cStd, "qirpeb_set_up.exe", {"r:f", P, N}},
    // QirWe and QirVo.
    {0x6605, 0x0100, 0, cStd, "qirwe_reader.exe", {"r:r", P, N}},
    {0x660E, 0x0100, 1, cStd, "qirwe_online.exe", {"r:o", P, N}},
    {0x6605, 0x0100, 2, cStd, "qirwe_set_up.exe", {"r:s", P, N}},
    {0x660E, 0x0100, 3, cStd, "qirwe_set_up.exe", {"r:f", P, N}},
    {0x6605, 0x0100, 4, cStd, nullptr, {}},
    // QirTa, the only one with a shock set-up.
    {0x6606, 0x0122, 0, cStd, "qirta_reader.exe", {"r:r", P, N}},
    {0x6606, 0x0122, 1, cStd, "qirta_online.exe", {"r:o", P, N}},
    {0x6606, 0x0122, 2, cStd, "qirta_set_up.exe", {"r:s", P, N}},
    {0x6606, 0x0122, 3, cStd, "qirta_set_up.exe", {"r:f", P, N}},
    {0x6606, 0x0122, 4, cStd, "qirta_shock.exe", {"r:y", P, N}},
    // QirSu.
    {0x6607, 0x0100, 0, cStd, "qirsu_reader.exe", {"r:r", P, N}},
    {0x6607, 0x0100, 1, cStd, "qirsu_online.exe", {"r:o", P, N}},
    {0x6607, 0x0100, 2, cStd, "qirsu_set_up.exe", {"r:s", P, N}},
    {0x6607, 0x0100, 3, cStd, "qirsu_set_up.exe", {"r:f", P, N}},
    {0x6607, 0x0100, 4, cStd, nullptr, {}},
    // QirXa base station: its online program also reads.
    {0x6608, 0x0100, 0, cStd, "qirxa_online.exe", {"r:r", P, N}},
    {0x6608, 0x0100, 1, cStd, "qirxa_online.exe", {"r:o", P, N}},
    {0x6608, 0x0100, 2, cStd, "qirxa_set_up.exe", {"r:s", P, N}},
    {0x6608, 0x0100, 3, cStd, "qirxa_set_up.exe", {"r:f", P, N}},
    // QirLo below PC version 3.00, from 3.00 the QirLoB programs.
    {0x660B, 0x02FF, 0, cStd, "qirlo_reader.exe", {"r:r", P, N}},
    {0x660B, 0x0263, 1, cStd, "qirlo_online.exe", {"r:o", P, N}},
    {0x660B, 0x02FF, 2, cStd, "qirlo_set_up.exe", {"r:s", P, N}},
    {0x660B, 0x02FF, 3, cStd, "qirlo_set_up.exe", {"r:f", P, N}},
    {0x660B, 0x0300, 0, cStd, "qirlob_reader.exe", {"r:r", P, N}},
    {0x660B, 0x0300, 1, cStd, "qirlob_online.exe", {"r:o", P, N}},
    {0x660B, 0x0300, 2, cStd, "qirlob_set_up.exe", {"r:s", P, N}},
    {0x660B, 0x0300, 3, cStd, "qirlob_set_up.exe", {"r:f", P, N}},
    // QirNe: the internal set-up program for the live view and the format.
    {0x660C, 0x0100, 0, cStd, "qirne_reader.exe", {"r:r", P, N}},
    {0x660C, 0x0100, 1, cStd, "qirne_set_intern.exe", {"r:o", P, N}},
    {0x660C, 0x0100, 2, cStd, "qirne_set_up.exe", {"r:s", P, N}},
    {0x660C, 0x0100, 3, cStd, "qirne_set_intern.exe", {"r:f", P, N}},
    // No kind, or an unknown one.
    {0x6606, 0x0122, -1, cStd, nullptr, {}},
    {0x6606, 0x0122, 5, cStd, nullptr, {}},
    {1, 0x0100, -1, cStd, nullptr, {}},

    // OEM edition: QirWe and QirVo start the OEM programs; the others stay.
    {0x6605, 0x0100, 0, cOem, "fyn_reader.exe", {"r:r", P, N}},
    {0x660E, 0x0100, 1, cOem, "fyn_online.exe", {"r:o", P, N}},
    {0x6605, 0x0100, 2, cOem, "fyn_set_up.exe", {"r:s", P, N}},
    {0x660E, 0x0100, 3, cOem, "fyn_set_up.exe", {"r:f", P, N}},
    {0x6606, 0x0122, 0, cOem, "qirta_reader.exe", {"r:r", P, N}},

    // Validated edition: "v:+" first and "r:y" for the small loggers' reader
    // and live view; the live view of QirWe, QirVo, QirTa and QirSu is their
    // set-up program; no shock set-up.
    {0x6601, 0x05FF, 0, cVal, "qirpeb_reader.exe", {"v:+", "r:y", P, N}},
    {0x6601, 0x05FF, 1, cVal, "qirpeb_online.exe", {"v:+", "r:y", P, N}},
    {0x6601, 0x0600, 0, cVal, "qirpe_reader.exe", {"v:+", "r:y", P, N}},
    {0x6601, 0x0600, 1, cVal, "qirpe_online.exe", {"v:+", "r:y", P, N}},
    {0x6601, 0x0600, 2, cVal, "qirpe_set_up.exe", {"v:+", "r:s", P, N}},
    {0x6601, 0x0600, 3, cVal, "qirpe_set_up.exe", {"v:+", "r:f", P, N}},
    {0x6603, 0x0100, 1, cVal, "qirpeb_online.exe", {"v:+", "r:y", P, N}},
    {0x6604, 0x0100, 2, cVal, "qirpeb_set_up.exe", {"v:+", "r:s", P, N}},
    {0x6605, 0x0100, 0, cVal, "qirwe_reader.exe", {"v:+", "r:y", P, N}},
    {0x6605, 0x0100, 1, cVal, "qirwe_set_up.exe", {"v:+", "r:y", P, N}},
    {0x660E, 0x0100, 1, cVal, "qirwe_set_up.exe", {"v:+", "r:y", P, N}},
    {0x6606, 0x0122, 0, cVal, "qirta_reader.exe", {"v:+", "r:y", P, N}},
    {0x6606, 0x0122, 1, cVal, "qirta_set_up.exe", {"v:+", "r:y", P, N}},
    {0x6606, 0x0122, 2, cVal, "qirta_set_up.exe", {"v:+", "r:s", P, N}},
    {0x6606, 0x0122, 3, cVal, "qirta_set_up.exe", {"v:+", "r:f", P, N}},
    {0x6606, 0x0122, 4, cVal, nullptr, {}},
    {0x6607, 0x0100, 1, cVal, "qirsu_set_up.exe", {"v:+", "r:y", P, N}},
    // ... and the other classes as in the normal edition.
    {1, 0x0100, 0, cVal, "qirka_reader.exe", {"r:y", P}},
    {0x6400, 0x0100, 1, cVal, "QirZeb_set_up.exe", {"r:o", P}},
    {0x6608, 0x0100, 0, cVal, "qirxa_online.exe", {"r:r", P, N}},
    {0x660B, 0x0300, 1, cVal, "qirlob_online.exe", {"r:o", P, N}},
    {0x660C, 0x0100, 1, cVal, "qirne_set_intern.exe", {"r:o", P, N}},
    {26000, 0x0105, 0, cVal, "proto_reader.exe", {"r:r", P, N}},
    // OEM and validated: the OEM programs of QirWe and QirVo stay as they are.
    {0x6605, 0x0100, 1, {true, true}, "fyn_online.exe", {"r:o", P, N}},
};

TEST(LoaderTable, EveryClassVersionAndKindGivesItsProgramAndParameters)
{
    const TRegPrototype proto = Prototype();
    for (const TCase& c : cCases) {
        SCOPED_TRACE(testing::Message() << "class " << c.idClass << " PC " << std::hex << c.verPc << std::dec
                                        << " kind " << c.kind << " oem " << c.edition.bOem << " val "
                                        << c.edition.bValidated);
        const TLoaderAction a = LoaderAction(Port(c.idClass, c.verPc), c.kind, c.edition, proto);
        if (!c.exe) {
            EXPECT_EQ(a.Result, TLoaderAction::laNOPROGRAM);
            continue;
        }
        ASSERT_EQ(a.Result, TLoaderAction::laSTART);
        EXPECT_EQ(a.sExe, c.exe);
        EXPECT_EQ(a.Args, c.args);
    }
}

TEST(LoaderTable, AClassWithoutARowIsNothingFoundForEveryKind)
{
    for (uint16_t idClass : {uint16_t(0), uint16_t(2), uint16_t(0x6609), uint16_t(0x660D), uint16_t(0x6610),
                             uint16_t(26121), uint16_t(0xC800), uint16_t(0xC801)})
        for (int kind = -1; kind <= 4; ++kind)
            for (TLoaderEdition e : {cStd, cOem, cVal}) {
                SCOPED_TRACE(testing::Message() << idClass << " " << kind);
                EXPECT_EQ(LoaderAction(Port(idClass, 0x0100), kind, e, Prototype()).Result,
                          TLoaderAction::laNODEVICE);
            }
}

TEST(LoaderTable, AnUnnamedLoggerGetsThePortAndSerialNumberAndADeviceNameStaysOneParameter)
{
    TQirPort p = Port(0x6606, 0x0122);
    p.id_name.clear();
    EXPECT_EQ(LoaderAction(p, 0, cStd, Prototype()).Args, (V{"r:r", P, "n:ttyUSB3, SN12345"}));

    // Whatever the logger calls itself, it is one parameter and cannot add switches.
    p.id_name = "a\" \"r:l";
    EXPECT_EQ(LoaderAction(p, 0, cStd, Prototype()).Args, (V{"r:r", P, "n:ttyUSB3, SN12345, a\" \"r:l"}));
}

TEST(LoaderTable, PrototypeProgramsMustBePlainFileNames)
{
    TRegPrototype proto = Prototype();
    for (const char* bad : {"", "../bin/sh", "/bin/sh", "sub/reader.exe", "..\\reader.exe", ".", ".."}) {
        proto.ReaderExe = bad;
        SCOPED_TRACE(bad);
        EXPECT_EQ(LoaderAction(Port(26000, 0x0105), 0, cStd, proto).Result, TLoaderAction::laNOPROGRAM);
    }
}

TEST(LoaderTable, DemonstrationPrograms)
{
    EXPECT_EQ(loader::DemoProgram(0), "qirpeb_set_up.exe");
    EXPECT_EQ(loader::DemoProgram(1), "qirta_set_up.exe");
    EXPECT_EQ(loader::DemoProgram(2), "qirta_shock.exe");
    EXPECT_EQ(loader::DemoProgram(-1), "");
    EXPECT_EQ(loader::DemoProgram(3), "");
}

TEST(ProgramNames, PlainFileNamesAndTheLoaderSpelling)
{
    for (const char* ok : {"qirta_reader.exe", "Loader.exe", "my tool", ".hidden", "a..b"}) EXPECT_TRUE(IsPlainFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "a/b", "/abs", "a\\b", "x\ny", "\t"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    EXPECT_EQ(LoaderExe(false), "Loader.exe");
    EXPECT_EQ(LoaderExe(true), "fyn_loader.exe");
    EXPECT_EQ(LinuxProgramName("/opt/qir/Loader.exe"), "/opt/qir/Loader");
    EXPECT_EQ(LinuxProgramName("qir2csv"), "qir2csv");
    EXPECT_EQ(LinuxProgramName(".exe"), ".exe");
    EXPECT_EQ(JoinFolder("/opt/qir", "Loader.exe"), "/opt/qir/Loader.exe");
    EXPECT_EQ(JoinFolder("/opt/qir/", "Loader.exe"), "/opt/qir/Loader.exe");
}

} // namespace
