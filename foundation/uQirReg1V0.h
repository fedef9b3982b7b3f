#pragma once
// Settings of the suite: the registry root, the settings records of every group
// of programs with their defaults, and reading and writing exactly the values a
// program owns, selected by the settings name the program passes.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TRegistryStore;

// ---- registry root ----

// The root every key is relative to, chosen on first use: "\Software\Tavorindo\QIR",
// "\Software\Tavorindo\QIR_VAL" in the validated edition, or the prototype root
// named by "qir_reg.ini" beside the program.
const std::string& RegRoot();
void SetRegRoot(const std::string& sRoot); // tests and the start routine
// The choice itself. sExeFolder: the folder that may hold "qir_reg.ini". The
// file's [Settings] Key becomes part of a file path, so only names made of
// A-Z a-z 0-9 _ . - are taken; any other leaves the root as it is, as does a
// key that cannot be created.
std::string ChooseRegRoot(bool bValidated, const std::string& sExeFolder);

inline const char* const cRegRootNormal = "\\Software\\Tavorindo\\QIR";
inline const char* const cRegRootValidated = "\\Software\\Tavorindo\\QIR_VAL";
inline const char* const cRegRootPrototypes = "\\Software\\Tavorindo\\Qir_Prototypes\\";

// ---- registry access that never fails ----

class TQirRegistry {
public:
    TQirRegistry();                                  // below RegRoot()
    explicit TQirRegistry(const std::string& sRoot); // below another root
    ~TQirRegistry();
    TQirRegistry(const TQirRegistry&) = delete;
    TQirRegistry& operator=(const TQirRegistry&) = delete;

    // sKey is "" for the root key or a section such as "\reader".
    bool OpenKeyRead(const std::string& sKey);
    bool OpenKeyWrite(const std::string& sKey); // creates the key
    // Writes what was changed. When the store cannot be written (a full disk,
    // no access) the change is lost and the old store stays; that is said
    // once per registry object (SettingsNotSavedReport).
    void CloseKey();

    bool ReadB(const std::string& sValue, bool bDefContents);
    int ReadI(const std::string& sValue, int iDefContents);
    std::string ReadS(const std::string& sValue, const std::string& sDefContents);
    void WriteB(const std::string& sValue, bool bContents);
    void WriteI(const std::string& sValue, int iContents);
    void WriteS(const std::string& sValue, const std::string& sContents);
    bool DeleteValue(const std::string& sValue);
    void GetKeyNames(std::vector<std::string>& Strings);
    void GetValueNames(std::vector<std::string>& Strings);
    bool KeyExists(const std::string& sKey);

private:
    bool CheckValue(const std::string& sValue);
    std::unique_ptr<TRegistryStore> FStore;
    std::string FKey;
    bool FOpen = false;
    bool FWritable = false;
    bool FReported = false;
};

// Where "The settings could not be saved in ...: <reason>" goes; by default
// standard error. Null puts the default back.
void SetSettingsNotSavedReport(std::function<void(const std::string&)> Report);

// ---- settings records ----

struct TRegCommon {
    int iRegPortSearch;          // "ComportSearch"
    int iRegPortDevice;          // "ComportDevice"
    std::string sRegPort;        // "Comport"
    std::string sRegFileDir;     // "FileDir"
    std::string sRegFileExt;     // not stored
    std::string sRegTemplateFile; // "TemplateFile"
    std::string sRegTemplateExt; // not stored
    std::string sQir;            // not stored
    bool bRegShowTools;          // "ShowTools"
    int iRegLanguage;            // "Language"
    bool bRegMultipleInstances;  // "MultipleInstances"
    int iRegTest;                // "Test"
    int iRegIntern;              // "intern"
    bool bRegCheckRange;         // "CheckRange"
    std::string sRegVcpDrivers;  // "VcpDrivers": drivers of the loggers' USB adapters, blank-separated
    std::string sRegValReportFirma; // "ValReportFirma"
    std::string sRegValAuditDir; // "ValAuditDir": the validated edition's audit folder, empty: the installation's
    std::string sRegValUsersDir; // not stored
};

struct TRegPrototype {
    int VersionPC;
    std::string SetupExe, ReaderExe, OnlineExe, FormatExe;
};

struct TRegReader {
    bool Report;
    int FileMode;
    int OutputMode;
    bool MultipleQir;
    bool QirLoShowPD;
};

struct TRegViewer {
    bool bRegViewerExtended;
    std::array<std::string, 10> sRegViewerFiles;
    bool bRegViewerScreenFull;
    int iRegViewerScreenWidth;
    int iRegViewerScreenHeight;
};

struct TRegOnline {
    int Rate;
    bool Autostart;
    bool ShowServerError;
    int Port;
    bool ScreenFull;
    int ScreenWidth;
    int ScreenHeight;
};

struct TRegCsv {
    int iRegCsvFormat = 0; // not stored
    int iListSeparator, iDecimalSeparator, iNumberFormat, iNanFormat, iTimeColumn, iDateFormat;
    std::string sDateFormat;
    int iTimeFormat;
    std::string sTimeFormat;
    int iFileExt;
    std::string sFileExt;
};

struct TRegResample {
    double Period; // days
    bool Empty;
};

struct TRegAwd {
    int Select;
    double Limit;
    double Gain;
};

struct TRegZebSetup {
    int Type;
    bool RecCH1, RecCH2, RecCH3, RecCH4, RecCH5, RecCH6;
    int MeasRate;
    int RecRate;
    bool RecLED;
    int Mode;
    bool RecLED2;
    int MeasRate2;
    int MeasRateHr, MeasRateMin, MeasRateSec;
};

struct TRegSetupQirPeB {
    int Rec0, Rec1, Rec2, Rec3, Rec4, Rec5;
    bool Peak1;
    int RecRate1, RecRate2;
    bool RecLimit;
    int RecMode;
    bool RecStop, RecLED, RecMem, RecLevelH;
    double RecStartTime, RecStopTime;
    std::array<int, 15> Limit_RL_STD, Limit_RL_EXT, Limit_AL_STD, Limit_AL_EXT;
    std::array<float, 15> Limit_Value, Limit_ValueH;
};

struct TRegSetupStd {
    int Rec0, Rec1, Rec2, Rec3, Rec4, Rec5;
    bool Peak1;
    int RecRate1, RecRate2;
    bool RecLimit;
    int RecMode;
    bool RecStop, RecLED, RecMem, RecLevelH;
    double RecStartTime, RecStopTime;
    std::array<int, 15> Limit_RL_EXT, Limit_AL_EXT;
    std::array<float, 15> Limit_Value, Limit_ValueH;
};

struct TRegSetupQirTa {
    int Rec0, Rec1, Rec2, Rec3, Rec4, Rec4b, Rec4c, Rec5;
    int RecRate1;
    bool RecLimit;
    int RecMode;
    bool RecStop, RecLED, RecMem, RecLevelH;
    double RecStartTime, RecStopTime;
    std::array<int, 16> Limit_RL, Limit_AL;
    std::array<float, 16> Limit_Value, Limit_ValueH;
};

struct TRegQirXaOnline {
    bool BackupFile;
    int Rate;
    bool ScreenFull;
    int ScreenWidth;
    int ScreenHeight;
};

extern TRegCommon RegCommon;
extern TRegPrototype RegPrototype;
extern TRegReader RegReader;
extern TRegViewer RegViewer;
extern TRegOnline RegOnline;
extern TRegCsv RegCsv;
extern TRegResample RegResample;
extern TRegAwd RegAwd;
extern TRegZebSetup RegZebSetup;
extern TRegSetupQirPeB RegQirPeBSetup;
extern TRegSetupStd RegQirPeSetup, RegQirVoSetup, RegQirWeSetup;
extern TRegSetupQirTa RegQirTaSetup;
extern TRegQirXaOnline RegQirXaOnline;

// ---- routines ----

void SetDefaultSettings();
// Defaults, then the values the name selects, then CheckDataDir/CheckTemplateFile.
// Names (case-sensitive): "qir.exe", "qir_viewer.exe", "online", "qirxa_online.exe",
// "qirpeb_set_up.exe", "qirta_set_up.exe", "qirwe_set_up.exe", "QirZeb_set_up.exe",
// "reader", "Loader.exe", "qir2csv.exe", "qir_resample.exe", ... as each program passes.
void ReadSettings(const std::string& ExeName);
// The values the program of that name owns; nothing else.
void WriteSettings(const std::string& ExeName);
void ResetSettings();

// Screen size for the window-size check of ReadSettings; set by the start
// routine from the primary screen. Without it only the lower bound is checked.
void SetScreenSize(int iWidth, int iHeight);

std::string GetDefaultDataDir();
std::string CheckDataDir(const std::string& Dir);
std::string CheckTemplateFile(const std::string& FileName);

// Floats are kept as text with a point: the shortest scientific form that reads
// back to the same value ("1.1574074074074073E-0005"); sDefault when Value is
// not finite. Singles are written with the digits a Single needs.
std::string FloatToRegStr(const std::string& sDefault, double Value);
std::string FloatToRegStr(const std::string& sDefault, float Value);
// The number in Text (decimal or scientific, point as separator, leading blanks
// allowed); Default when Text is not a number in its entirety.
double RegStrToFloat(const std::string& Text, double Default);

// The internal (factory) mode: "intern" equals the access code of the
// installation settings.
bool IsInternalMode();

// ---- installation routines of the control panel ----

// The control panel's installation file: its own path with ".ini" (tests may
// point elsewhere; empty restores the default).
void SetInstallationIniFile(const std::string& sFileName);
std::string InstallationIniFile();
// The version text installed by this build ("1.00.00"); compared with "Version".
std::string InstallationVersionText();

void ReadInstalledVersion(std::string& sVersion, int& iInstallation, int& iVersionPC);
void ReadIniInstallation(int& iInstallation, int& iLanguage, int& iVersionPC);
// 2 first start, 1 update, 0 nothing to do.
int CheckInstallation(bool& bPrototypeChanged);
void WriteInstalledVersion(const std::string& sVersion, int iInstallation);
void ReadIniPrototype(TRegPrototype& Prototype);
void WriteRegPrototype(const TRegPrototype& Prototype);
void CopyIniToolList(bool bStandard, bool bKeepUser);
void ApplyInstallation(bool bWriteVersion, bool bWritePrototype, int Mode);
// The ini language kept by the last CheckInstallation.
int InstallationIniLanguage();
