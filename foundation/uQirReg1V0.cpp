/*
 * Keeps the programs' settings in global records and moves them to and from a store of keys and
 * named values. Field tables pair a value name with the address of a record member, and Sections
 * ties the tables to keys and to the program names that read them. ReadSettings sets the defaults
 * and then overlays the stored values; WriteSettings stores only what the named program is meant
 * to write. The installation functions compare the stored version with the running one;
 * CheckInstallation has to run before ApplyInstallation, which works with the values it kept.
 */
#include "foundation/uQirReg1V0.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>

#include "QirVersion.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uFormat.h"
#include "foundation/uIniReader.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uQuendal.h"
#include "foundation/uRegistryStore.h"
#include "foundation/uUserDirs.h"
#include "foundation/uWinTools1V4.h"

namespace fs = std::filesystem;

// The field tables point straight into these records, so reading settings changes them in place.
// No lock is taken for that, so a thread must not use them while another one reads or resets the
// settings.
TRegCommon RegCommon;
TRegPrototype RegPrototype;
TRegReader RegReader;
TRegViewer RegViewer;
TRegOnline RegOnline;
TRegCsv RegCsv;
TRegResample RegResample;
TRegAwd RegAwd;
TRegZebSetup RegZebSetup;
TRegSetupQirPeB RegQirPeBSetup;
TRegSetupStd RegQirPeSetup, RegQirVoSetup, RegQirWeSetup;
TRegSetupQirTa RegQirTaSetup;
TRegQirXaOnline RegQirXaOnline;

namespace {
// The records hold their defaults from the start, also before ReadSettings.
struct TDefaultsAtStart {
    // Objects of one source file are constructed in the order of their definitions, so the records
    // above exist by now. This object has to stay below them.
    TDefaultsAtStart() { SetDefaultSettings(); }
} gDefaultsAtStart;
} // namespace

// ---------------------------------------------------------------- root

namespace {
std::mutex gRootMutex;
std::string gRegRoot;
// Tells a root that was not chosen yet from one that was set to an empty text. It and gRegRoot are
// touched only under gRootMutex.
bool gRootChosen = false;

// The name is appended to the prototypes' root. Slashes, backslashes and blanks are refused, so a
// key such as "a\b" cannot reach a deeper level.
bool IsValidRootKeyName(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The key exists, or can be created: for a root that is its file.
bool RootExistsOrCreatable(const std::string& sRoot)
{
    // Works on a store of its own with an explicit root. A TQirRegistry without arguments would
    // ask RegRoot, which may be waiting for this very answer with its mutex held.
    TRegistryStore store(sRoot);
    std::error_code ec;
    if (fs::exists(store.FileName(), ec)) return true;
    store.CreateKey("");
    // The result of the write decides: a root that cannot be stored does not count as available,
    // and ChooseRegRoot then takes the normal one.
    return store.Flush();
}
} // namespace

std::string ChooseRegRoot(bool bValidated, const std::string& sExeFolder)
{
    // A validated build stops here, so a qir_reg.ini beside the program has no influence on it.
    if (bValidated) return cRegRootValidated;
    std::string root = cRegRootNormal;
    std::string ini = sExeFolder + "/qir_reg.ini";
    std::error_code ec;
    if (!fs::is_regular_file(ini, ec)) return root;
    TIniReader r;
    r.Load(ini);
    // An ini file without a Key entry gives "unknown", which passes the name check and so selects
    // a prototype root of that name. Only a missing file, a bad name or a root that cannot be
    // created leads back to the normal root.
    std::string key = r.ReadString("Settings", "Key", "unknown");
    if (!IsValidRootKeyName(key)) return root;
    std::string proto = std::string(cRegRootPrototypes) + key;
    return RootExistsOrCreatable(proto) ? proto : root;
}

// The choice is made at the first call and kept for the run. A SetRegRoot before that call
// prevents the choice altogether; a later one shows through references already handed out, since
// they refer to the shared string.
const std::string& RegRoot()
{
    std::lock_guard<std::mutex> lock(gRootMutex);
    if (!gRootChosen) {
        gRegRoot = ChooseRegRoot(IsValidatedBuild, FolderOf(ExeName()));
        gRootChosen = true;
    }
    return gRegRoot;
}

void SetRegRoot(const std::string& sRoot)
{
    std::lock_guard<std::mutex> lock(gRootMutex);
    gRegRoot = sRoot;
    gRootChosen = true;
}

// ---------------------------------------------------------------- TQirRegistry

TQirRegistry::TQirRegistry() : TQirRegistry(RegRoot()) {}

// The content is loaded once, here, before a key can be opened. Changes collect in the store and
// are written by CloseKey.
TQirRegistry::TQirRegistry(const std::string& sRoot) : FStore(std::make_unique<TRegistryStore>(sRoot))
{
    FStore->Load();
}

// Writes what is still pending when the holder leaves without CloseKey, for example through an
// exception.
TQirRegistry::~TQirRegistry() { CloseKey(); }

// Closing first writes the changes made under the previous key. When the key does not exist the
// object stays closed, and the Read functions then return their defaults, so callers need not test
// the result.
bool TQirRegistry::OpenKeyRead(const std::string& sKey)
{
    CloseKey();
    FKey = sKey;
    FOpen = FStore->KeyExists(sKey);
    FWritable = false;
    return FOpen;
}

bool TQirRegistry::OpenKeyWrite(const std::string& sKey)
{
    CloseKey();
    FKey = sKey;
    // The key is made only in the store at this point. The function returns true in any case; a
    // failure to save comes to light in CloseKey.
    if (!FStore->KeyExists(sKey)) FStore->CreateKey(sKey);
    FOpen = true;
    FWritable = true;
    return true;
}

namespace {
std::mutex gReportMutex;
std::function<void(const std::string&)> gSettingsNotSavedReport;
} // namespace

void SetSettingsNotSavedReport(std::function<void(const std::string&)> Report)
{
    std::lock_guard<std::mutex> lock(gReportMutex);
    gSettingsNotSavedReport = std::move(Report);
}

// Flushes the store before it gives up the key, and does nothing harmful when called twice.
// FReported belongs to the object, so one registry object reports at most one failure, however
// many keys it closes, while the next object may report again.
void TQirRegistry::CloseKey()
{
    // A failed write drops the change; the user hears of it, once.
    if (FStore->HasChanges() && !FStore->Flush() && !FReported) {
        FReported = true;
        const std::string text = Format(rsSettingsNotSaved, {FStore->FileName(), FStore->LastError()});
        std::function<void(const std::string&)> report;
        {
            // The function is copied under the lock and called after it is released. A report that
            // itself calls SetSettingsNotSavedReport would otherwise block on the same mutex.
            std::lock_guard<std::mutex> lock(gReportMutex);
            report = gSettingsNotSavedReport;
        }
        if (report) report(text);
        else std::fprintf(stderr, "%s\n", text.c_str());
    }
    FOpen = false;
    FWritable = false;
}

// False for a closed key as well as for a missing value, so the readers below can go straight to
// their default.
bool TQirRegistry::CheckValue(const std::string& sValue)
{
    return FOpen && FStore->GetValue(FKey, sValue).has_value();
}

bool TQirRegistry::ReadB(const std::string& sValue, bool bDefContents)
{
    if (!CheckValue(sValue)) return bDefContents;
    auto v = FStore->GetValue(FKey, sValue);
    // A value of another type counts as missing: the text "1" gives the default, not true.
    if (v->Type != TRegType::rtInteger) return bDefContents;
    return v->iData != 0;
}

int TQirRegistry::ReadI(const std::string& sValue, int iDefContents)
{
    if (!CheckValue(sValue)) return iDefContents;
    auto v = FStore->GetValue(FKey, sValue);
    if (v->Type != TRegType::rtInteger) return iDefContents;
    // Keeps the low 32 bits as a signed number, so a stored 0xFFFFFFFF reads as -1.
    return static_cast<int>(static_cast<int32_t>(v->iData));
}

std::string TQirRegistry::ReadS(const std::string& sValue, const std::string& sDefContents)
{
    if (!CheckValue(sValue)) return sDefContents;
    auto v = FStore->GetValue(FKey, sValue);
    if (v->Type != TRegType::rtString) return sDefContents;
    return v->sData;
}

// Flags are stored as the integers 1 and 0, the type that ReadB asks for.
void TQirRegistry::WriteB(const std::string& sValue, bool bContents) { WriteI(sValue, bContents ? 1 : 0); }

void TQirRegistry::WriteI(const std::string& sValue, int iContents)
{
    // Under a key opened for reading, or none at all, the write is dropped without a message.
    if (FWritable) FStore->SetInteger(FKey, sValue, iContents);
}

void TQirRegistry::WriteS(const std::string& sValue, const std::string& sContents)
{
    if (FWritable) FStore->SetString(FKey, sValue, sContents);
}

bool TQirRegistry::DeleteValue(const std::string& sValue)
{
    return FWritable && FStore->DeleteValue(FKey, sValue);
}

void TQirRegistry::GetKeyNames(std::vector<std::string>& Strings)
{
    // The caller's list is replaced, not extended; it ends up empty when no key is open.
    Strings = FOpen ? FStore->KeyNames(FKey) : std::vector<std::string>{};
}

void TQirRegistry::GetValueNames(std::vector<std::string>& Strings)
{
    Strings = FOpen ? FStore->ValueNames(FKey) : std::vector<std::string>{};
}

bool TQirRegistry::KeyExists(const std::string& sKey) { return FStore->KeyExists(sKey); }

// ---------------------------------------------------------------- floats

namespace {
// "1.5e-05" from to_chars -> "1.5E-0005": a point in the mantissa, four exponent digits.
std::string RegFloatText(const char* pBegin, const char* pEnd)
{
    std::string s(pBegin, pEnd);
    // The scientific form from to_chars has an exponent in every case, so the "e" is found and the
    // text after it is a signed number.
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp = std::atoi(s.c_str() + e + 1);
    // "1e+01" has no point in its mantissa and becomes "1.0E+0001".
    if (mant.find('.') == std::string::npos) mant += ".0";
    char tail[16];
    // The sign is written separately and the number without it, so that the padding gives four
    // digits: -5 becomes "E-0005".
    std::snprintf(tail, sizeof tail, "E%c%04d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    return mant + tail;
}

// The number keeps its own type up to to_chars, which writes the shortest text that reads back to
// the same value of that type. A float 0.1 gives "1.0E-0001"; widened to double first, it would
// drag along digits such as 1.0000000149.
template <class T>
std::string FloatToRegStrT(const std::string& sDefault, T Value)
{
    if (!std::isfinite(Value)) return sDefault;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific);
    if (res.ec != std::errc()) return sDefault;
    return RegFloatText(buf, res.ptr);
}
} // namespace

std::string FloatToRegStr(const std::string& sDefault, double Value) { return FloatToRegStrT(sDefault, Value); }
std::string FloatToRegStr(const std::string& sDefault, float Value) { return FloatToRegStrT(sDefault, Value); }

double RegStrToFloat(const std::string& Text, double Default)
{
    size_t i = 0;
    while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t')) ++i;
    // from_chars accepts a minus but no leading plus, so the plus is stepped over here.
    if (i < Text.size() && Text[i] == '+') ++i;
    if (i >= Text.size()) return Default;
    // Only digits, point, sign and exponent: no "inf", "nan" or hex forms.
    for (size_t k = i; k < Text.size(); ++k) {
        char c = Text[k];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return Default;
    }
    double v = 0;
    auto res = std::from_chars(Text.data() + i, Text.data() + Text.size(), v, std::chars_format::general);
    // The whole text has to be one number: "1.5-2" stops at the second sign and gives Default, as
    // does "1E+400", which is beyond the range of a double.
    if (res.ec != std::errc() || res.ptr != Text.data() + Text.size() || !std::isfinite(v)) return Default;
    return v;
}

// ---------------------------------------------------------------- fields

namespace {
enum class TKind { kInt, kBool, kStr, kDouble, kSingle };

// One value name and the record member it belongs to. The pointer has lost its type, so Kind must
// match what it points to; the five helpers below set both together. The member is not owned and
// has to outlive the table.
struct TField {
    std::string sName;
    TKind Kind;
    void* p;
};
using TFields = std::vector<TField>;

TField I(const std::string& n, int& v) { return {n, TKind::kInt, &v}; }
TField B(const std::string& n, bool& v) { return {n, TKind::kBool, &v}; }
TField S(const std::string& n, std::string& v) { return {n, TKind::kStr, &v}; }
TField D(const std::string& n, double& v) { return {n, TKind::kDouble, &v}; }
TField F(const std::string& n, float& v) { return {n, TKind::kSingle, &v}; }

template <size_t N>
void AddArray(TFields& f, const std::string& n, std::array<int, N>& a)
{
    // The elements get numbered names from 0 on: Limit_Value0, Limit_Value1 and so forth.
    for (size_t i = 0; i < N; ++i) f.push_back(I(n + std::to_string(i), a[i]));
}
template <size_t N>
void AddArray(TFields& f, const std::string& n, std::array<float, N>& a)
{
    for (size_t i = 0; i < N; ++i) f.push_back(F(n + std::to_string(i), a[i]));
}

// Passes the member's present value as the default, so a value missing from the store leaves the
// member as it was. This is why the defaults have to be set before reading.
void ReadField(TQirRegistry& reg, const TField& f)
{
    switch (f.Kind) {
    case TKind::kInt: *static_cast<int*>(f.p) = reg.ReadI(f.sName, *static_cast<int*>(f.p)); break;
    case TKind::kBool: *static_cast<bool*>(f.p) = reg.ReadB(f.sName, *static_cast<bool*>(f.p)); break;
    case TKind::kStr: *static_cast<std::string*>(f.p) = reg.ReadS(f.sName, *static_cast<std::string*>(f.p)); break;
    case TKind::kDouble: {
        double& d = *static_cast<double*>(f.p);
        // Floats are kept as text. A missing value goes through the default's own text and comes
        // back unchanged (10 as "1.0E+0001"), but a stored text that is no number gives 0, not the
        // default.
        d = RegStrToFloat(reg.ReadS(f.sName, FloatToRegStr("0", d)), 0);
        break;
    }
    case TKind::kSingle: {
        float& v = *static_cast<float*>(f.p);
        // The text is read as a double and then narrowed, which gives back a value written by
        // WriteField for a float.
        v = static_cast<float>(RegStrToFloat(reg.ReadS(f.sName, FloatToRegStr("0", v)), 0));
        break;
    }
    }
}

void WriteField(TQirRegistry& reg, const TField& f)
{
    switch (f.Kind) {
    case TKind::kInt: reg.WriteI(f.sName, *static_cast<int*>(f.p)); break;
    case TKind::kBool: reg.WriteB(f.sName, *static_cast<bool*>(f.p)); break;
    case TKind::kStr: reg.WriteS(f.sName, *static_cast<std::string*>(f.p)); break;
    // An infinite or NaN value is stored as "0", since the text form has no way to express it.
    case TKind::kDouble: reg.WriteS(f.sName, FloatToRegStr("0", *static_cast<double*>(f.p))); break;
    case TKind::kSingle: reg.WriteS(f.sName, FloatToRegStr("0", *static_cast<float*>(f.p))); break;
    }
}

void ReadFields(TQirRegistry& reg, const TFields& fields)
{
    for (const auto& f : fields) ReadField(reg, f);
}

void WriteFields(TQirRegistry& reg, const TFields& fields)
{
    for (const auto& f : fields) WriteField(reg, f);
}

// The named fields only, in the order of the list.
void WriteNamed(TQirRegistry& reg, const TFields& fields, std::initializer_list<const char*> names)
{
    // A name that matches no field is passed over silently, so a spelling mistake here means a
    // setting that is not saved. The comparison is exact, including upper and lower case.
    for (const char* n : names)
        for (const auto& f : fields)
            if (f.sName == n) WriteField(reg, f);
}

TFields CommonFields(TRegCommon& r)
{
    // Only the members listed here travel to the store. The two file extensions, sQir and
    // sRegValUsersDir are missing from the list and so keep what SetDefaultSettings gave them. The
    // names are the stored ones, so renaming one loses the users' existing value.
    return {I("ComportSearch", r.iRegPortSearch), I("ComportDevice", r.iRegPortDevice), S("Comport", r.sRegPort),
            S("FileDir", r.sRegFileDir), S("TemplateFile", r.sRegTemplateFile), B("ShowTools", r.bRegShowTools),
            I("Language", r.iRegLanguage), B("MultipleInstances", r.bRegMultipleInstances), I("Test", r.iRegTest),
            I("intern", r.iRegIntern), B("CheckRange", r.bRegCheckRange), S("VcpDrivers", r.sRegVcpDrivers),
            S("ValReportFirma", r.sRegValReportFirma), S("ValAuditDir", r.sRegValAuditDir)};
}

TFields PrototypeFields(TRegPrototype& r)
{
    return {I("VersionPC", r.VersionPC), S("SetupExe", r.SetupExe), S("ReaderExe", r.ReaderExe),
            S("OnlineExe", r.OnlineExe), S("FormatExe", r.FormatExe)};
}

TFields ReaderFields(TRegReader& r)
{
    return {B("Report", r.Report), I("FileMode", r.FileMode), I("OutputMode", r.OutputMode),
            B("MultipleQir", r.MultipleQir), B("QirLoShowPD", r.QirLoShowPD)};
}

// Window sections: the fields besides the full-screen flag and the size.
TFields ViewerFields(TRegViewer& r)
{
    TFields f{B("Extended", r.bRegViewerExtended)};
    // The stored names run from File0 to File9; WriteSettings builds the same names, and the two
    // have to agree.
    for (int i = 0; i < 10; ++i) f.push_back(S("File" + std::to_string(i), r.sRegViewerFiles[i]));
    return f;
}

TFields OnlineFields(TRegOnline& r)
{
    return {I("Rate", r.Rate), B("Autostart", r.Autostart), B("ShowServerError", r.ShowServerError),
            I("Port", r.Port)};
}

TFields XaOnlineFields(TRegQirXaOnline& r) { return {B("BackupFile", r.BackupFile), I("Rate", r.Rate)}; }

TFields CsvFields(TRegCsv& r)
{
    return {I("iListSeparator", r.iListSeparator), I("iDecimalSeparator", r.iDecimalSeparator),
            I("iNumberFormat", r.iNumberFormat),   I("iNanFormat", r.iNanFormat),
            I("iTimeColumn", r.iTimeColumn),       I("iDateFormat", r.iDateFormat),
            S("sDateFormat", r.sDateFormat),       I("iTimeFormat", r.iTimeFormat),
            S("sTimeFormat", r.sTimeFormat),       I("iFileExt", r.iFileExt),
            S("sFileExt", r.sFileExt)};
}

TFields ResampleFields(TRegResample& r) { return {D("Period", r.Period), B("Empty", r.Empty)}; }

TFields AwdFields(TRegAwd& r) { return {I("Select", r.Select), D("Limit", r.Limit), D("Gain", r.Gain)}; }

TFields ZebFields(TRegZebSetup& r)
{
    return {I("Type", r.Type),           B("RecCH1", r.RecCH1),         B("RecCH2", r.RecCH2),
            B("RecCH3", r.RecCH3),       B("RecCH4", r.RecCH4),         B("RecCH5", r.RecCH5),
            B("RecCH6", r.RecCH6),       I("MeasRate", r.MeasRate),     I("RecRate", r.RecRate),
            B("RecLED", r.RecLED),       I("Mode", r.Mode),             B("RecLED2", r.RecLED2),
            I("MeasRate2", r.MeasRate2), I("MeasRateHr", r.MeasRateHr), I("MeasRateMin", r.MeasRateMin),
            I("MeasRateSec", r.MeasRateSec)};
}

// The fields that TRegSetupQirPeB and TRegSetupStd share.
template <class R>
TFields SetupHead(R& r)
{
    // A template, because it needs only members of the same name in both records. The limit arrays
    // are added by the callers, as the two records have different sets of them.
    return {I("Rec0", r.Rec0),         I("Rec1", r.Rec1),         I("Rec2", r.Rec2),
            I("Rec3", r.Rec3),         I("Rec4", r.Rec4),         I("Rec5", r.Rec5),
            B("Peak1", r.Peak1),       I("RecRate1", r.RecRate1), I("RecRate2", r.RecRate2),
            B("RecLimit", r.RecLimit), I("RecMode", r.RecMode),   B("RecStop", r.RecStop),
            B("RecLED", r.RecLED),     B("RecMem", r.RecMem),     B("RecLevelH", r.RecLevelH),
            D("RecStartTime", r.RecStartTime), D("RecStopTime", r.RecStopTime)};
}

TFields SetupPeBFields(TRegSetupQirPeB& r)
{
    TFields f = SetupHead(r);
    AddArray(f, "Limit_RL_STD", r.Limit_RL_STD);
    AddArray(f, "Limit_RL_EXT", r.Limit_RL_EXT);
    AddArray(f, "Limit_AL_STD", r.Limit_AL_STD);
    AddArray(f, "Limit_AL_EXT", r.Limit_AL_EXT);
    AddArray(f, "Limit_Value", r.Limit_Value);
    AddArray(f, "Limit_ValueH", r.Limit_ValueH);
    return f;
}

TFields SetupStdFields(TRegSetupStd& r)
{
    TFields f = SetupHead(r);
    AddArray(f, "Limit_RL_EXT", r.Limit_RL_EXT);
    AddArray(f, "Limit_AL_EXT", r.Limit_AL_EXT);
    AddArray(f, "Limit_Value", r.Limit_Value);
    AddArray(f, "Limit_ValueH", r.Limit_ValueH);
    return f;
}

TFields SetupTaFields(TRegSetupQirTa& r)
{
    // Has a list of its own because this record differs from the shared head: it adds Rec4b and
    // Rec4c and has neither Peak1 nor RecRate2 in the table.
    TFields f{I("Rec0", r.Rec0),         I("Rec1", r.Rec1),         I("Rec2", r.Rec2),
              I("Rec3", r.Rec3),         I("Rec4", r.Rec4),         I("Rec4b", r.Rec4b),
              I("Rec4c", r.Rec4c),       I("Rec5", r.Rec5),         I("RecRate1", r.RecRate1),
              B("RecLimit", r.RecLimit), I("RecMode", r.RecMode),   B("RecStop", r.RecStop),
              B("RecLED", r.RecLED),     B("RecMem", r.RecMem),     B("RecLevelH", r.RecLevelH),
              D("RecStartTime", r.RecStartTime), D("RecStopTime", r.RecStopTime)};
    AddArray(f, "Limit_RL", r.Limit_RL);
    AddArray(f, "Limit_AL", r.Limit_AL);
    AddArray(f, "Limit_Value", r.Limit_Value);
    AddArray(f, "Limit_ValueH", r.Limit_ValueH);
    return f;
}

// A section with a full-screen flag and a window size.
struct TWindowFields {
    bool* pFull;
    int* pWidth;
    int* pHeight;
};

std::mutex gScreenMutex;
// Until SetScreenSize is called there is no upper bound, so ReadWindow refuses only sizes below
// 20.
int gScreenWidth = INT_MAX, gScreenHeight = INT_MAX;

void ReadWindow(TQirRegistry& reg, const TWindowFields& w)
{
    *w.pFull = reg.ReadB("ScreenFull", *w.pFull);
    // With full screen on, the stored sizes are not read and the record keeps its default ones.
    if (*w.pFull) return;
    *w.pWidth = reg.ReadI("ScreenWidth", *w.pWidth);
    *w.pHeight = reg.ReadI("ScreenHeight", *w.pHeight);
    int sw, sh;
    {
        std::lock_guard<std::mutex> lock(gScreenMutex);
        sw = gScreenWidth;
        sh = gScreenHeight;
    }
    // A size that does not fit falls back to full screen: on a 1920 x 1080 screen a stored width
    // of 2560 does, and so does the default of -1 when no size was stored. The unusable numbers
    // stay in the record, but WriteWindow does not store them.
    if (*w.pWidth < 20 || *w.pWidth > sw || *w.pHeight < 20 || *w.pHeight > sh) *w.pFull = true;
}

void WriteWindow(TQirRegistry& reg, const TWindowFields& w)
{
    reg.WriteB("ScreenFull", *w.pFull);
    // The sizes already in the store are left as they are, so the last window size survives there.
    if (*w.pFull) return;
    reg.WriteI("ScreenWidth", *w.pWidth);
    reg.WriteI("ScreenHeight", *w.pHeight);
}

// One section of the settings: its key, which names read it, its fields.
struct TSection {
    // Begins with a backslash; WriteSettings skips that character to get the program's name.
    const char* sKey;
    std::function<bool(const std::string&)> ReadBy;
    // Builds the table anew at each call, with pointers into the global record.
    std::function<TFields()> Fields;
    std::function<const TWindowFields*()> Window; // may be empty
};

// The table is built at the first call and lives to the end of the program, as do the window
// entries, which the lambdas can therefore hand out by address. A new section needs an entry here
// to be read, and a branch or a key in WriteSettings to be written.
const std::vector<TSection>& Sections()
{
    static const TWindowFields viewerWin{&RegViewer.bRegViewerScreenFull, &RegViewer.iRegViewerScreenWidth,
                                         &RegViewer.iRegViewerScreenHeight};
    static const TWindowFields onlineWin{&RegOnline.ScreenFull, &RegOnline.ScreenWidth, &RegOnline.ScreenHeight};
    static const TWindowFields xaWin{&RegQirXaOnline.ScreenFull, &RegQirXaOnline.ScreenWidth,
                                     &RegQirXaOnline.ScreenHeight};
    // The usual rule: the control panel reads the section, and so does its own program. The CSV
    // section below is the exception and is read by qir2csv.exe alone. The lambda keeps only the
    // pointer, which is enough for string literals.
    auto by = [](const char* own) {
        return [own](const std::string& n) { return n == "qir.exe" || n == own; };
    };
    static const std::vector<TSection> s{
        {"\\reader", by("reader"), [] { return ReaderFields(RegReader); }, nullptr},
        {"\\qir_viewer.exe", by("qir_viewer.exe"), [] { return ViewerFields(RegViewer); },
         [] { return &viewerWin; }},
        {"\\online", by("online"), [] { return OnlineFields(RegOnline); }, [] { return &onlineWin; }},
        {"\\qir2csv.exe", [](const std::string& n) { return n == "qir2csv.exe"; }, [] { return CsvFields(RegCsv); },
         nullptr},
        {"\\qir_resample.exe", by("qir_resample.exe"), [] { return ResampleFields(RegResample); }, nullptr},
        {"\\QirZeb_set_up.exe", by("QirZeb_set_up.exe"), [] { return ZebFields(RegZebSetup); }, nullptr},
        {"\\qirpeb_set_up.exe", by("qirpeb_set_up.exe"), [] { return SetupPeBFields(RegQirPeBSetup); }, nullptr},
        {"\\qirpe_set_up.exe", by("qirpe_set_up.exe"), [] { return SetupStdFields(RegQirPeSetup); }, nullptr},
        {"\\qirta_set_up.exe", by("qirta_set_up.exe"), [] { return SetupTaFields(RegQirTaSetup); }, nullptr},
        {"\\qirvo_set_up.exe", by("qirvo_set_up.exe"), [] { return SetupStdFields(RegQirVoSetup); }, nullptr},
        {"\\qirwe_set_up.exe", by("qirwe_set_up.exe"), [] { return SetupStdFields(RegQirWeSetup); }, nullptr},
        {"\\qirxa_online.exe", by("qirxa_online.exe"), [] { return XaOnlineFields(RegQirXaOnline); },
         [] { return &xaWin; }},
        {"\\qir2awd.exe", by("qir2awd.exe"), [] { return AwdFields(RegAwd); }, nullptr},
    };
    return s;
}

const TSection* SectionOf(const char* sKey)
{
    for (const auto& s : Sections())
        if (std::string(s.sKey) == sKey) return &s;
    // WriteSettings uses the result without a test, so each key it passes must be spelled exactly
    // as in Sections.
    return nullptr;
}

template <class R>
void DefaultSetupHead(R& r)
{
    // Covers the members that both record types have, including the limit arrays they share. The
    // two STD arrays exist in one type only and are cleared separately in SetDefaultSettings.
    r.Rec0 = r.Rec1 = r.Rec2 = r.Rec3 = r.Rec4 = r.Rec5 = 1;
    r.Peak1 = false;
    r.RecRate1 = r.RecRate2 = 1;
    r.RecLimit = false;
    r.RecMode = 0;
    r.RecStop = false;
    r.RecLED = true;
    r.RecMem = false;
    r.RecLevelH = false;
    r.RecStartTime = r.RecStopTime = 0;
    r.Limit_RL_EXT.fill(0);
    r.Limit_AL_EXT.fill(0);
    r.Limit_Value.fill(0);
    r.Limit_ValueH.fill(0);
}

void CheckDirAndTemplate()
{
    // May create folders on the disk: an empty or vanished data folder is replaced by the default
    // one, which is made when needed.
    RegCommon.sRegFileDir = CheckDataDir(RegCommon.sRegFileDir);
    RegCommon.sRegTemplateFile = CheckTemplateFile(RegCommon.sRegTemplateFile);
}
} // namespace

void SetScreenSize(int iWidth, int iHeight)
{
    std::lock_guard<std::mutex> lock(gScreenMutex);
    gScreenWidth = iWidth;
    gScreenHeight = iHeight;
}

// Changes the records in memory only. The extensions have to be set here before CheckTemplateFile
// runs, because it builds its fallback name from sRegTemplateExt.
void SetDefaultSettings()
{
    RegCommon.iRegPortSearch = 2;
    RegCommon.iRegPortDevice = 0;
    RegCommon.sRegPort = "COM1";
    RegCommon.sRegFileDir.clear();
    RegCommon.sRegFileExt = QuendalEdition ? ".fyd" : ".qir";
    RegCommon.sRegTemplateFile.clear();
    RegCommon.sRegTemplateExt = ".qis";
    RegCommon.sQir = QuendalEdition ? "JOV" : "QIR";
    RegCommon.bRegShowTools = false;
    RegCommon.iRegLanguage = -1;
    RegCommon.bRegMultipleInstances = false;
    RegCommon.iRegTest = 0;
    RegCommon.iRegIntern = 0;
    RegCommon.bRegCheckRange = true;
    RegCommon.sRegVcpDrivers = cDefaultVcpDrivers;
    RegCommon.sRegValReportFirma = QuendalEdition ? "Quendal AG" : "Qir Electronics GmbH";
    RegCommon.sRegValAuditDir.clear();
    RegCommon.sRegValUsersDir.clear();

    // The braces fill the members in the order of their declaration, here and in the records
    // below. A member inserted in the middle of such a record would shift the values after it.
    RegPrototype = TRegPrototype{-1, "", "", "", ""};
    RegReader = TRegReader{false, 1, 2, false, false};

    RegViewer.bRegViewerExtended = false;
    RegViewer.sRegViewerFiles.fill("");
    RegViewer.bRegViewerScreenFull = true;
    // -1 lies below the smallest size ReadWindow accepts, so a store that turns full screen off
    // without giving a size still ends in full screen.
    RegViewer.iRegViewerScreenWidth = -1;
    RegViewer.iRegViewerScreenHeight = -1;

    RegOnline = TRegOnline{1000, false, false, 0, true, -1, -1};

    // Replacing the whole record would reset the format too, so it is carried across the
    // assignment.
    int keepFormat = RegCsv.iRegCsvFormat; // not defaulted
    RegCsv = TRegCsv{};
    RegCsv.iRegCsvFormat = keepFormat;

    RegResample = TRegResample{1.0 / 86400.0, true};
    RegAwd = TRegAwd{1, 10.0, 1.0};
    RegZebSetup = TRegZebSetup{0, true, true, true, true, true, true, 0, 0, true, 0, true, 1, 0, 0, 1};

    DefaultSetupHead(RegQirPeBSetup);
    RegQirPeBSetup.Limit_RL_STD.fill(0);
    RegQirPeBSetup.Limit_AL_STD.fill(0);
    DefaultSetupHead(RegQirPeSetup);
    DefaultSetupHead(RegQirVoSetup);
    DefaultSetupHead(RegQirWeSetup);

    TRegSetupQirTa& t = RegQirTaSetup;
    t.Rec0 = t.Rec1 = t.Rec2 = t.Rec3 = t.Rec4 = 1;
    // Rec5 starts at 0 here, while DefaultSetupHead sets it to 1 for the other devices.
    t.Rec4b = t.Rec4c = t.Rec5 = 0;
    t.RecRate1 = 1;
    t.RecLimit = false;
    t.RecMode = 0;
    t.RecStop = false;
    t.RecLED = true;
    t.RecMem = false;
    t.RecLevelH = false;
    t.RecStartTime = t.RecStopTime = 0;
    t.Limit_RL.fill(0);
    t.Limit_AL.fill(0);
    t.Limit_Value.fill(0);
    t.Limit_ValueH.fill(0);

    RegQirXaOnline = TRegQirXaOnline{false, 1000, true, -1, -1};
}

// The argument selects the sections; the common and prototype values are read for every program.
// Inside this function it hides the function ExeName().
void ReadSettings(const std::string& ExeName)
{
    // Starting from the defaults makes a repeated call independent of the one before: a value
    // deleted from the store meanwhile returns to its default.
    SetDefaultSettings();
    try {
        TQirRegistry reg;
        reg.OpenKeyRead("");
        ReadFields(reg, CommonFields(RegCommon));
        reg.CloseKey();

        reg.OpenKeyRead("\\Prototype");
        RegPrototype = TRegPrototype{-1, "", "", "", ""};
        ReadFields(reg, PrototypeFields(RegPrototype));
        reg.CloseKey();

        for (const auto& s : Sections()) {
            if (!s.ReadBy(ExeName)) continue;
            reg.OpenKeyRead(s.sKey);
            ReadFields(reg, s.Fields());
            if (s.Window) ReadWindow(reg, *s.Window());
            reg.CloseKey();
        }
    } catch (...) {
        // fields not read keep their defaults
    }
    // Stands after the catch, so that the folder and the template are checked even when reading
    // broke off.
    CheckDirAndTemplate();
}

// Each program writes back only its own share, so that it does not overwrite with old values what
// another program has saved since. MultipleInstances, Test, intern, CheckRange and VcpDrivers are
// read but not written here.
void WriteSettings(const std::string& ExeName)
{
    try {
        const bool bPanel = ExeName == "qir.exe";
        TQirRegistry reg;

        reg.OpenKeyWrite("");
        TFields common = CommonFields(RegCommon);
        if (bPanel || ExeName == "Loader.exe") WriteNamed(reg, common, {"Comport"});
        if (ExeName == "Loader.exe") WriteNamed(reg, common, {"ComportDevice"});
        if (bPanel)
            WriteNamed(reg, common,
                       {"ComportSearch", "FileDir", "TemplateFile", "ShowTools", "Language", "ValReportFirma",
                        "ValAuditDir"});
        reg.CloseKey();

        if (bPanel || ExeName == "reader") {
            reg.OpenKeyWrite("\\reader");
            TFields f = ReaderFields(RegReader);
            // The section is shared: the panel stores the two modes, the reader its own flag.
            // Writing the whole table from either would put the other's value back to what was
            // read at the start.
            if (bPanel) WriteNamed(reg, f, {"FileMode", "OutputMode"});
            if (ExeName == "reader") WriteNamed(reg, f, {"MultipleQir"});
            reg.CloseKey();
        }
        if (bPanel || ExeName == "online") {
            reg.OpenKeyWrite("\\online");
            TFields f = OnlineFields(RegOnline);
            WriteNamed(reg, f, {"Rate"});
            WriteWindow(reg, *SectionOf("\\online")->Window());
            if (bPanel) WriteNamed(reg, f, {"Autostart", "ShowServerError", "Port"});
            reg.CloseKey();
        }
        if (bPanel || ExeName == "qirxa_online.exe") {
            reg.OpenKeyWrite("\\qirxa_online.exe");
            WriteNamed(reg, XaOnlineFields(RegQirXaOnline), {"Rate", "BackupFile"});
            WriteWindow(reg, *SectionOf("\\qirxa_online.exe")->Window());
            reg.CloseKey();
        }
        if (ExeName == "qir_viewer.exe") {
            reg.OpenKeyWrite("\\qir_viewer.exe");
            TFields f = ViewerFields(RegViewer);
            // The temporary text lives until the call has returned, which is as long as the
            // pointer in the list is used.
            for (int i = 0; i < 10; ++i) WriteNamed(reg, f, {("File" + std::to_string(i)).c_str()});
            WriteWindow(reg, *SectionOf("\\qir_viewer.exe")->Window());
            reg.CloseKey();
        }
        // The other sections are written whole, each by its own program.
        for (const char* key : {"\\qir2csv.exe", "\\qir_resample.exe", "\\QirZeb_set_up.exe", "\\qirpeb_set_up.exe",
                                "\\qirpe_set_up.exe", "\\qirta_set_up.exe", "\\qirvo_set_up.exe",
                                "\\qirwe_set_up.exe", "\\qir2awd.exe"}) {
            // key + 1 leaves out the backslash: "\qir2csv.exe" is compared as "qir2csv.exe".
            // "qir.exe" matches none of these keys, so the panel reads most of the sections but
            // does not write them.
            if (ExeName != key + 1) continue;
            reg.OpenKeyWrite(key);
            WriteFields(reg, SectionOf(key)->Fields());
            reg.CloseKey();
        }
    } catch (...) {
        // a failed write pass ends silently
    }
}

void ResetSettings()
{
    // The store is not touched; the defaults reach it only with a later WriteSettings.
    SetDefaultSettings();
    CheckDirAndTemplate();
}

// ---------------------------------------------------------------- folders

std::string GetDefaultDataDir()
{
    std::string docs = UserDocumentsDir();
    if (docs.empty()) return {};
    std::error_code ec;
    fs::create_directories(docs, ec);
    // The error of the creation is ignored and the folder itself is tested, as it may have existed
    // before. An empty result means that there is no usable folder.
    if (!fs::is_directory(docs, ec)) return {};
    std::string dir = docs + (QuendalEdition ? "/JOV-FYN/data" : "/QIR/data");
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return {};
    return dir + "/";
}

std::string CheckDataDir(const std::string& Dir)
{
    std::error_code ec;
    // An existing folder is returned as it was given, while the default one ends in "/".
    if (!Dir.empty() && fs::is_directory(Dir, ec)) return Dir;
    return GetDefaultDataDir();
}

std::string CheckTemplateFile(const std::string& FileName)
{
    std::error_code ec;
    if (!FileName.empty() && fs::is_regular_file(FileName, ec)) return FileName;
    // The fallback is the program's own path with the template extension. It is not tested, so the
    // caller may get the name of a file that does not exist.
    fs::path p(ExeName());
    p.replace_extension(RegCommon.sRegTemplateExt);
    return p.string();
}

bool IsInternalMode() { return IsInternAccessCode(RegCommon.iRegIntern); }

// ---------------------------------------------------------------- installation

namespace {
// Guards the ini name and the four kept values. It is not recursive, so functions that end up in
// InstallationIniFile must not be called while it is held.
std::mutex gInstallMutex;
std::string gInstallIni;
std::string gKeptVersion;
int gKeptInstallation = 0;
int gKeptVersionPC = -1;
int gKeptLanguage = -1;

TIniReader LoadInstallIni()
{
    TIniReader r;
    r.Load(InstallationIniFile());
    return r;
}
} // namespace

void SetInstallationIniFile(const std::string& sFileName)
{
    std::lock_guard<std::mutex> lock(gInstallMutex);
    gInstallIni = sFileName;
}

std::string InstallationIniFile()
{
    {
        std::lock_guard<std::mutex> lock(gInstallMutex);
        if (!gInstallIni.empty()) return gInstallIni;
    }
    fs::path p(ExeName());
    p.replace_extension(".ini");
    return p.string();
}

std::string InstallationVersionText()
{
    // The control panel's file version: major, minor and release.
    char buf[32];
    // The parts after the first are padded to two digits, so 4, 3, 7 gives "4.03.07".
    // CheckInstallation compares this text with the stored one, so another format would make
    // existing installations look changed.
    std::snprintf(buf, sizeof buf, "%d.%02d.%02d", QIR_VERSION_MAJOR, QIR_VERSION_MINOR, QIR_VERSION_PATCH);
    return buf;
}

void ReadInstalledVersion(std::string& sVersion, int& iInstallation, int& iVersionPC)
{
    TQirRegistry reg;
    reg.OpenKeyRead("");
    sVersion = reg.ReadS("Version", "");
    iInstallation = reg.ReadI("Installation", 0);
    // Opening the second key closes the first; a separate CloseKey is not needed between them.
    reg.OpenKeyRead("\\Prototype");
    iVersionPC = reg.ReadI("VersionPC", -1);
    reg.CloseKey();
}

void ReadIniInstallation(int& iInstallation, int& iLanguage, int& iVersionPC)
{
    TIniReader r = LoadInstallIni();
    iInstallation = r.ReadInteger("Settings", "Installation", 0);
    iLanguage = r.ReadInteger("Settings", "Language", -1);
    iVersionPC = r.ReadInteger("Prototype", "VersionPC", -1);
}

int CheckInstallation(bool& bPrototypeChanged)
{
    std::string sVersion;
    int iRegInstallation = 0, iRegVersionPC = -1;
    int iIniInstallation = 0, iIniLanguage = -1, iIniVersionPC = -1;
    ReadInstalledVersion(sVersion, iRegInstallation, iRegVersionPC);
    ReadIniInstallation(iIniInstallation, iIniLanguage, iIniVersionPC);
    std::string V = InstallationVersionText();
    int result = 0;
    // 2 means that no version was stored, 1 that the version or the installation number differs,
    // and 0 that nothing changed. An ini number of 0 or less is not compared: with 5 in the ini
    // and 4 stored the result is 1, with 0 in the ini it stays 0.
    if (sVersion.empty()) result = 2;
    else if (sVersion != V) result = 1;
    else if (iIniInstallation > 0 && iIniInstallation != iRegInstallation) result = 1;
    // Without a VersionPC in the ini the value is -1 and nothing counts as changed.
    bPrototypeChanged = iIniVersionPC >= 0 && iIniVersionPC != iRegVersionPC;
    // The lock is taken only now, because reading the ini above takes the same mutex. The values
    // are kept for ApplyInstallation and InstallationIniLanguage.
    std::lock_guard<std::mutex> lock(gInstallMutex);
    gKeptVersion = V;
    gKeptInstallation = iIniInstallation;
    gKeptVersionPC = iIniVersionPC;
    gKeptLanguage = iIniLanguage;
    return result;
}

int InstallationIniLanguage()
{
    std::lock_guard<std::mutex> lock(gInstallMutex);
    return gKeptLanguage;
}

void WriteInstalledVersion(const std::string& sVersion, int iInstallation)
{
    TQirRegistry reg;
    reg.OpenKeyWrite("");
    reg.WriteS("Version", sVersion);
    reg.WriteI("Installation", iInstallation);
    reg.CloseKey();
}

void ReadIniPrototype(TRegPrototype& Prototype)
{
    TIniReader r = LoadInstallIni();
    // An entry missing from the ini keeps the value the record already has.
    Prototype.SetupExe = r.ReadString("Prototype", "SetupExe", Prototype.SetupExe);
    Prototype.ReaderExe = r.ReadString("Prototype", "ReaderExe", Prototype.ReaderExe);
    Prototype.OnlineExe = r.ReadString("Prototype", "OnlineExe", Prototype.OnlineExe);
    Prototype.FormatExe = r.ReadString("Prototype", "FormatExe", Prototype.FormatExe);
}

void WriteRegPrototype(const TRegPrototype& Prototype)
{
    TQirRegistry reg;
    reg.OpenKeyWrite("\\Prototype");
    // The field table needs members it could write to, so a copy stands in for the constant
    // argument.
    TRegPrototype copy = Prototype;
    WriteFields(reg, PrototypeFields(copy));
    reg.CloseKey();
}

// Brings the stored tool list in line with a section of the ini in two passes: the first deletes
// values that no line names, the second sets one value per line. bKeepUser preserves the
// visibility a user chose for tools already in the list.
void CopyIniToolList(bool bStandard, bool bKeepUser)
{
    TIniReader r = LoadInstallIni();
    auto lines = r.SectionValues(bStandard ? "StandardTools" : "UserTools");
    // A missing or empty section leaves the stored list alone instead of clearing it.
    if (lines.empty()) return;
    TQirRegistry reg;
    reg.OpenKeyWrite(bStandard ? "\\qir.exe\\StandardTools" : "\\qir.exe\\UserTools");
    std::vector<std::string> existing;
    // The names are copied before anything is deleted, so both passes walk the same list and the
    // pointers taken into it stay valid.
    reg.GetValueNames(existing);
    // A value names the same program as a line also when one of them carries
    // the Windows ".exe" and the other not (an older installation's list).
    auto same = [](const std::string& a, const std::string& b) {
        return SameTextAscii(a, b) || SameTextAscii(LinuxProgramName(a), LinuxProgramName(b));
    };
    for (const auto& name : existing) {
        bool named = false;
        for (const auto& l : lines)
            if (same(l.first, name)) named = true;
        if (!named) reg.DeleteValue(name);
    }
    for (const auto& [name, value] : lines) {
        const std::string* exact = nullptr;
        std::vector<const std::string*> older;
        for (const auto& e : existing) {
            if (SameTextAscii(e, name)) exact = &e;
            else if (same(e, name)) older.push_back(&e);
        }
        // Only the exact text "1" makes a tool visible.
        bool visible = value == "1";
        // An update keeps the user's choice, under the line's name.
        if (bKeepUser && !exact && !older.empty()) visible = reg.ReadB(*older.front(), visible);
        // The old choice has to be read before this deletion. With "Tool.exe" stored as 1 and an
        // ini line "Tool=0", an update reads true, deletes "Tool.exe" and writes "Tool" as 1.
        for (const std::string* o : older) reg.DeleteValue(*o);
        // Stands after the deletion, so that older spellings go even when the line's own name
        // exists and keeps its value.
        if (bKeepUser && exact) continue;
        reg.WriteB(name, visible);
    }
    reg.CloseKey();
}

void ApplyInstallation(bool bWriteVersion, bool bWritePrototype, int Mode)
{
    std::string V;
    int iInst, iVersionPC;
    {
        // The values are copied and the lock released before the work starts: ReadIniPrototype and
        // CopyIniToolList ask for the ini file's name, which takes this mutex again.
        std::lock_guard<std::mutex> lock(gInstallMutex);
        V = gKeptVersion;
        iInst = gKeptInstallation;
        iVersionPC = gKeptVersionPC;
    }
    // Without a CheckInstallation before, the kept version is empty; it would be stored as such,
    // and the next check would return 2.
    if (bWriteVersion) WriteInstalledVersion(V, iInst);
    if (bWritePrototype) {
        RegPrototype.VersionPC = iVersionPC;
        ReadIniPrototype(RegPrototype);
        WriteRegPrototype(RegPrototype);
    }
    // Mode 1 updates the lists and keeps the user's choices, mode 2 sets them to the ini's values.
    // Other modes leave the lists alone, and all but 0 store the panel's settings.
    if (Mode == 1 || Mode == 2) {
        CopyIniToolList(true, Mode == 1);
        CopyIniToolList(false, Mode == 1);
    }
    if (Mode != 0) WriteSettings("qir.exe");
}
