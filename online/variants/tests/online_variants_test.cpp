// The five online programs' records, the loggers their port search accepts,
// the QirXa system as the window reads it (radio reach, a sensor list that
// shrank since the view started) and the QirXa backup file.
#include "online/variants/uBackupCsv.h"
#include "online/variants/uOnlineBuild.h"
#include "online/variants/uOnlineDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "device/uQirPortList.h"
#include "foundation/tests/TempDir.h"
#include "online/variants/tests/TestFiles.h"
#include "foundation/uDateTime.h"

using namespace online;

namespace {

using onlinevariantstest::ReadBytes;
using onlinevariantstest::SourceFile;

// Each row is compared with the record that OnlineBuildConfig gives without the OEM edition, and
// then its id must come back from a lookup by name. A build whose record changes on purpose needs
// its row changed too.
TEST(OnlineBuilds, TheFiveRecords)
{
    struct TRow {
        TOnlineBuildId Id;
        const char* Program;
        int Poll, Reset, Channels;
        TLegendTitleRule Legend;
        const char* Title;
        const char* Prefix;
        const char* Section;
        bool Autostart;
        size_t Classes;
    };
    const TRow rows[] = {
        {TOnlineBuildId::QirPeB, "qirpeb_online", 5, 0, 15, TLegendTitleRule::WhenExtended, "QirPeB Online ", " [QIR",
         "online", true, 3},
        {TOnlineBuildId::QirSu, "qirsu_online", 5, 0, 18, TLegendTitleRule::Always, "QirSu Online ", " [QIR", "online",
         true, 1},
        {TOnlineBuildId::QirTa, "qirta_online", 5, 0, 18, TLegendTitleRule::Always, "QirTa Online ", " [QIR", "online",
         true, 1},
        {TOnlineBuildId::QirWe, "qirwe_online", 14, 0, 15, TLegendTitleRule::Always, "QirWe Online ", " [SN", "online",
         true, 1},
        {TOnlineBuildId::QirXa, "qirxa_online", 3, 2, 0, TLegendTitleRule::Never, "QirXa Online ", " [QIR",
         "qirxa_online.exe", false, 1},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Program);
        const TOnlineBuildConfig b = OnlineBuildConfig(r.Id, false);
        EXPECT_EQ(b.sProgram, r.Program);
        EXPECT_EQ(b.ScanJob, 1);
        EXPECT_EQ(b.PollJob, r.Poll);
        EXPECT_EQ(b.ResetJob, r.Reset);
        EXPECT_EQ(b.ChannelCount, r.Channels);
        EXPECT_EQ(b.LegendTitle, r.Legend);
        EXPECT_EQ(b.sTitle, r.Title);
        EXPECT_EQ(b.sAppTitle, r.Title);
        EXPECT_EQ(b.sCaptionPrefix, r.Prefix);
        EXPECT_EQ(b.sSettingsSection, r.Section);
        EXPECT_EQ(b.bAutostartSetting, r.Autostart);
        EXPECT_EQ(b.Classes.size(), r.Classes);
        EXPECT_EQ(b.SettingsBuild.SmallestRate, 1000);
        EXPECT_FALSE(b.bHideFastestRate);
        TOnlineBuildId byName{};
        ASSERT_TRUE(OnlineBuildByName(r.Program, byName));
        EXPECT_EQ(byName, r.Id);
        // The short name is the part before the underscore: "qirpeb_online" has it at index 6, so
        // substr(0, 6) gives "qirpeb". The lookup takes both forms, which is what lets the probe
        // be called with the short one.
        ASSERT_TRUE(OnlineBuildByName(std::string(r.Program).substr(0, std::string(r.Program).find('_')), byName));
        EXPECT_EQ(byName, r.Id);
    }
    TOnlineBuildId id{};
    EXPECT_FALSE(OnlineBuildByName("qirka", id)) << "not one of these five";
    EXPECT_FALSE(OnlineBuildByName("", id));
    // A name between the two accepted forms is refused, so the lookup is no prefix match.
    EXPECT_FALSE(OnlineBuildByName("qirta_onl", id));
}

// The second argument picks the OEM edition. It has other titles, starts its rates at 2000 instead
// of 1000 with the fastest one hidden, and looks for class 0x660E, which the plain QirWe build
// refuses in AcceptedLoggers.
TEST(OnlineBuilds, QirWeOemEdition)
{
    const TOnlineBuildConfig b = OnlineBuildConfig(TOnlineBuildId::QirWe, true);
    EXPECT_EQ(b.sTitle, "Jov-Fyn Online ");
    EXPECT_EQ(b.sAppTitle, "Online ");
    EXPECT_EQ(b.SettingsBuild.SmallestRate, 2000);
    EXPECT_TRUE(b.bHideFastestRate);
    ASSERT_EQ(b.Classes.size(), 1u);
    EXPECT_EQ(b.Classes[0].id_class, 0x660E);
    EXPECT_EQ(b.Classes[0].id_ver_pc_from, 0x0106);
}

// What the port search of each build lets through.
TEST(OnlineBuilds, AcceptedLoggers)
{
    struct TCase {
        TOnlineBuildId Id;
        uint16_t Class, VerPc;
        bool Accepted;
    };
    // The rows sit on the edges of the version ranges. For QirPeB, class 0x6601 passes up to
    // 0x05FF and fails at 0x0600, while 0x6603 still passes at 0x0900. For QirWe, class 0x6605
    // fails at 0x0105 and passes from 0x0106.
    const TCase cases[] = {
        {TOnlineBuildId::QirPeB, 0x6601, 0x0001, true},  {TOnlineBuildId::QirPeB, 0x6601, 0x05FF, true},
        {TOnlineBuildId::QirPeB, 0x6601, 0x0600, false}, {TOnlineBuildId::QirPeB, 0x6603, 0x0900, true},
        {TOnlineBuildId::QirPeB, 0x6604, 0x0001, true},  {TOnlineBuildId::QirPeB, 0x6606, 0x0100, false},
        {TOnlineBuildId::QirSu, 0x6607, 0x0100, true},   {TOnlineBuildId::QirSu, 0x6606, 0x0100, false},
        {TOnlineBuildId::QirTa, 0x6606, 0x0100, true},   {TOnlineBuildId::QirTa, 0x6607, 0x0100, false},
        {TOnlineBuildId::QirWe, 0x6605, 0x0105, false},  {TOnlineBuildId::QirWe, 0x6605, 0x0106, true},
        {TOnlineBuildId::QirWe, 0x660E, 0x0200, false},  {TOnlineBuildId::QirXa, 0x6608, 0x0100, true},
        {TOnlineBuildId::QirXa, 0x6605, 0x0106, false},
    };
    for (const TCase& c : cases) {
        const TOnlineBuildConfig b = OnlineBuildConfig(c.Id, false);
        // The list of valid classes is shared by the whole process, so each case writes the
        // classes of its own build before it asks IsValidClass.
        SetValidClassCount(int(b.Classes.size()));
        for (size_t i = 0; i < b.Classes.size(); ++i)
            SetValidClass(int(i), b.Classes[i].id_class, b.Classes[i].id_ver_pc_from, b.Classes[i].id_ver_pc_until);
        TQirPort p;
        p.id_class = c.Class;
        p.id_ver_pc = c.VerPc;
        EXPECT_EQ(IsValidClass(p), c.Accepted) << b.sProgram << " " << std::hex << c.Class << " " << c.VerPc;
    }
    // Leaves no classes of the last case behind for tests that run later in this process.
    SetValidClassCount(0);
}

// A system object as the scan job leaves it.
class QirXaSystem : public ::testing::Test {
protected:
    // Puts the radio state in as channel 0, so the channels of Ch start at index 1. The reference
    // returned points into a sensor that the system owns, and it is good only while the system
    // keeps that sensor.
    qirxa::TQirSensor& AddSensor(uint32_t Sn, uint8_t Reach, std::initializer_list<std::pair<uint16_t, int16_t>> Ch)
    {
        auto sensor = std::make_unique<qirxa::TQirSensor>();
        // Taken before the move into the system, after which the unique_ptr is null.
        qirxa::TQirSensor* s = sensor.get();
        s->nSN = Sn;
        auto rf = std::make_unique<qirxa::TQirChannel>();
        rf->nType = qirxa::ctRfState;
        rf->iValue = Reach;
        s->Add(std::move(rf));
        for (auto [type, raw] : Ch) {
            auto c = std::make_unique<qirxa::TQirChannel>();
            c->nType = type;
            c->iValue = raw;
            s->Add(std::move(c));
        }
        system.Add(std::move(sensor));
        return *s;
    }
    // The result points into All, so the vector must outlive it and must not be changed meanwhile.
    // Rows are indexes into the scanned list and are not checked against its size.
    std::vector<const online_qirxa::TChannel*> Curves(const std::vector<online_qirxa::TChannel>& All,
                                                      std::initializer_list<int> Rows)
    {
        std::vector<const online_qirxa::TChannel*> r;
        for (int i : Rows) r.push_back(&All[size_t(i)]);
        return r;
    }
    qirxa::TQir system;
    // The device asks for the system through this function, so what a test changes after
    // ScanChannels is seen by the next Poll.
    TQirXaDevice device{[this]() -> const qirxa::TQir& { return system; }};
};

TEST_F(QirXaSystem, TwoSensorsGiveSixRowsWithTheirRadioState)
{
    system.SN = 99;
    AddSensor(310001, 87, {{qirxa::ctTemperature, 368}, {qirxa::ctHumidity, 4970}});
    AddSensor(310002, 60, {{qirxa::ctTemperature, 344}, {qirxa::ctAcceleration, 0x3C18}});
    const auto all = device.ScanChannels();
    ASSERT_EQ(all.size(), 6u);
    const char* names[] = {"RF state", "T", "RH", "RF state", "T", "ACC"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(all[i].sChannelName, names[i]);
        // Both numbers are positions, not serial numbers: row 4 is sensor 4 / 3 = 1 and channel 4
        // % 3 = 1, the "T" of SN310002.
        EXPECT_EQ(all[i].nSensor, int(i / 3));
        EXPECT_EQ(all[i].nChannel, i % 3);
        EXPECT_EQ(all[i].sModulName, i < 3 ? "SN310001" : "SN310002");
        EXPECT_EQ(all[i].sTitle, all[i].sModulName + ": " + names[i]);
        EXPECT_EQ(all[i].Axis, 0);
        EXPECT_EQ(all[i].SN, 0u);
    }
    EXPECT_EQ(all[0].sUnitName, "");
    EXPECT_EQ(device.SerialNumber(), 99u);
    EXPECT_EQ(device.RecordState(), TRecordState::None);
}

TEST_F(QirXaSystem, ASensorOutOfReachGivesAnEmptyField)
{
    AddSensor(310001, 87, {{qirxa::ctTemperature, 344}});
    AddSensor(310002, 0, {{qirxa::ctTemperature, 368}});
    AddSensor(310003, 12, {{qirxa::ctAcceleration, 0x3C18}});
    const auto all = device.ScanChannels();
    // Each sensor gives two rows here, the radio state and one value, so rows 1, 3 and 5 are the
    // three measured values. The time is passed in days: 12.0 / 86400 is 12 seconds.
    const TQirXaPoll p = device.Poll(Curves(all, {1, 3, 5}), 12.0 / 86400, 0);
    EXPECT_TRUE(p.bAnyValid);
    // The sensor with reach 0 keeps its place as an empty field between two semicolons, so later
    // values stay in their own columns.
    EXPECT_EQ(p.sLine, "12.0;21.50;;-1.000");
    ASSERT_EQ(p.Curves.size(), 3u);
    EXPECT_TRUE(p.Curves[0].bValid);
    EXPECT_DOUBLE_EQ(p.Curves[0].X, 12.0);
    EXPECT_FLOAT_EQ(p.Curves[0].Y, 21.5f);
    EXPECT_EQ(p.Curves[0].sTitle, "SN310001: T= 21.50 °C");
    EXPECT_EQ(p.Curves[0].sCell, "21.50  ");
    EXPECT_FALSE(p.Curves[1].bValid);
    EXPECT_EQ(p.Curves[1].sValue, "?");
    EXPECT_EQ(p.Curves[1].sTitle, "SN310002: T= ?");
    EXPECT_EQ(p.Curves[1].sCell, "?  ");
    // The radio state itself is a value of the sensor, not heard either.
    EXPECT_FALSE(device.Poll(Curves(all, {2}), 0, 0).bAnyValid);
}

TEST_F(QirXaSystem, ASensorListThatShrankGivesInvalidCurves)
{
    AddSensor(310001, 87, {{qirxa::ctTemperature, 344}});
    AddSensor(310002, 60, {{qirxa::ctTemperature, 368}, {qirxa::ctHumidity, 5000}});
    const auto all = device.ScanChannels();
    // A failed scan emptied the list, or a later one found fewer sensors and channels.
    system.Clear();
    // The scanned list is a copy and outlives Clear, so the curves still carry their sensor and
    // channel indexes, which now lead to nothing. Poll has to check them against the system as it
    // is.
    TQirXaPoll p = device.Poll(Curves(all, {1, 3}), 1.0 / 86400, 0);
    EXPECT_FALSE(p.bAnyValid) << "no record for a poll without a valid value";
    EXPECT_EQ(p.Curves[1].sTitle, "SN310002: T= ?");
    AddSensor(310001, 87, {{qirxa::ctTemperature, 344}});
    AddSensor(310002, 60, {});
    p = device.Poll(Curves(all, {1, 3, 4}), 1.0 / 86400, 0);
    EXPECT_TRUE(p.bAnyValid);
    // Sensor 1 is back with its radio state alone, so rows 3 and 4, its channels 1 and 2, are past
    // the end and give two empty fields.
    EXPECT_EQ(p.sLine, "1.0;21.50;;");
}

TEST(QirXaBackup, MatchesTheGoldenFile)
{
    TTempDir temp;
    const std::vector<online_qirxa::TBackupColumn> columns{{"SN310001", "RF state", ""}, {"SN310001", "T", "°C"},
                                                           {"SN310001", "RH", "%rH"}, {"SN310004", "RF state", ""},
                                                           {"SN310004", "T", "°C"}};
    const double created = EncodeDate(2025, 3, 14) + EncodeTime(10, 20, 30, 0);
    online_qirxa::TBackupCsv b;
    b.Create(temp.Path() + "b.csv", online_qirxa::BackupCsvHead("qirxa_online.exe", "1.00.00", created, columns));
    for (double t : {0.0, 1.0})
        ASSERT_TRUE(b.Append(online_qirxa::BackupCsvRecord(t, {"87", "23.00", "49.70", std::nullopt, std::nullopt})));
    // Compared as bytes, so line ends and the encoding of the units count as well.
    EXPECT_EQ(ReadBytes(temp.Path() + "b.csv"), ReadBytes(SourceFile("data/qirxa_backup.csv")));
    EXPECT_EQ(online_qirxa::BackupCsvRecord(0.04, {}), "0.0");
    // The time is rounded to one decimal, 12.96 to "13.0", and a semicolon stands before each
    // value: one missing value gives "13.0;", while an empty list above gives no semicolon.
    EXPECT_EQ(online_qirxa::BackupCsvRecord(12.96, {std::nullopt}), "13.0;");
}

TEST(QirXaBackup, AFailedAppendIsReportedAndTheNextOneIsTried)
{
    TTempDir temp;
    const std::string file = temp.Path() + "b.csv";
    online_qirxa::TBackupCsv b;
    b.Create(file, online_qirxa::BackupCsvHead("p", "1", 0, {}));
    std::filesystem::remove(file);
    // On POSIX a handle kept open would still take the write after the remove, so this shows that
    // Append goes by the file's name and does not make a new file without a head.
    EXPECT_FALSE(b.Append("1.0;2")) << "the file has gone";
    std::ofstream(file, std::ios::binary) << "x\r\n";
    EXPECT_TRUE(b.Append("2.0;3"));
    EXPECT_EQ(ReadBytes(file), "x\r\n2.0;3\r\n");
}

TEST(QirXaBackup, AFileThatCannotBeMadeThrows)
{
    TTempDir temp;
    // Opening a FIFO for writing can block until someone reads it, so Create must refuse the path
    // instead of waiting there.
    ASSERT_EQ(mkfifo((temp.Path() + "fifo.csv").c_str(), 0600), 0);
    online_qirxa::TBackupCsv b;
    EXPECT_ANY_THROW(b.Create(temp.Path() + "fifo.csv", "x"));
    EXPECT_ANY_THROW(b.Create(temp.Path() + "no/such/folder.csv", "x"));
    EXPECT_FALSE(b.Append("1.0")) << "no file was made";
}

} // namespace
