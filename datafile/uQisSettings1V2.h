#pragma once
// Display settings of a chart (.qis): title and foot, fonts, axes, curve styles,
// cursors, print layout, text annotations and calculated channels, kept in an
// INI file. Every value carries Valid: whether the file held its key, so a
// template overrides only what it names.
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

class TWinIniFile;

struct TQisStr {
    std::string Value;
    bool Valid = false;
};
struct TQisInt {
    int Value = 0;
    bool Valid = false;
};
struct TQisBool {
    bool Value = false;
    bool Valid = false;
};
struct TQisDbl {
    double Value = 0;
    bool Valid = false;
};
struct TQisRect {
    struct {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
    } Value;
    bool Valid = false;
};

struct TQisSettingsFont {
    TQisStr Name;
    TQisInt Size;
    TQisInt Style; // font style set as bits
};

class TQisSettingsAxis {
public:
    TQisStr sName;
    TQisBool bAuto;
    TQisDbl Min, Max, Inc;
    TQisStr sFormat; // number format pattern
    TQisBool bGrid;
    TQisInt nXType; // kind of time labels, bottom axis only
};

class TQisSettingsCurve {
public:
    TQisStr sModulName, sChannelName, sUnit, sName; // sName: curve title
    TQisInt nAxis, nColor, nWidth, nType;           // axis 0..2, width 1..10, type 0..2
    TQisStr sFormat;
    TQisInt LAlarm, LRecord; // alarm mode 0..4, record mode
    TQisDbl LValue1, LValue2; // limits
    // Filled and used by the programs that show the curve, not stored in the file.
    int LTool1 = 0, LTool2 = 0; // index + 1 of the chart's limit-line tools, 0 none
    int ShowCalc = 0;
    std::string SMin, SMax, SAvg, SStd;
    double Min = 0, Max = 0, Avg = 0, Std = 0;
    bool ShowTime = false;
    std::string SAlarmTime, SNormalTime;
    double AlarmTime = 0, NormalTime = 0;
    TQisStr sLoggername, sSNumber;

    // By LAlarm: 1 below L1, 2 above L1, 3 strictly between L1 and L2,
    // 4 below L1 or above L2; other modes never.
    bool IsAlarm(double value) const;
    bool IsAlarmLine1() const { return LAlarm.Value >= 1 && LAlarm.Value <= 4; }
    bool IsAlarmLine2() const { return LAlarm.Value >= 3 && LAlarm.Value <= 4; }
};

class TQisSettingsCursor {
public:
    TQisInt nAxis, nWidth;
    TQisStr sFormatX, sFormatY;
};

class TQisText {
public:
    TQisStr Text;
    TQisInt nPosX, nPosY; // position on the chart in percent
};

class TQisCalc {
public:
    TQisStr sModulName, sChannelName, sUnit, sFormula;
};

// A list that owns its items: an item removed, replaced or cleared is freed.
template <typename T>
class TQisOwnList {
public:
    // Replaces the items by copies of Source's.
    void Assign(const TQisOwnList& Source)
    {
        if (&Source == this) return;
        Clear();
        for (const auto& p : Source.FItems) FItems.push_back(std::make_unique<T>(*p));
    }
    int Count() const { return static_cast<int>(FItems.size()); }
    T* GetItem(int Index) const { return FItems.at(Check(Index)).get(); }
    void SetItem(int Index, std::unique_ptr<T> Item) { FItems.at(Check(Index)) = std::move(Item); }
    T* Items(int Index) const { return GetItem(Index); }
    T* operator[](int Index) const { return GetItem(Index); }
    int Add(std::unique_ptr<T> Item)
    {
        FItems.push_back(std::move(Item));
        return Count() - 1;
    }
    T* Add() // a new default item
    {
        FItems.push_back(std::make_unique<T>());
        return FItems.back().get();
    }
    void Delete(int Index) { FItems.erase(FItems.begin() + Check(Index)); }
    void Clear() { FItems.clear(); }

private:
    int Check(int Index) const
    {
        if (Index < 0 || Index >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
        return Index;
    }
    std::vector<std::unique_ptr<T>> FItems;
};

class TQisSettingsCurveList : public TQisOwnList<TQisSettingsCurve> {};
class TQisCalcList : public TQisOwnList<TQisCalc> {};
class TQisTextList : public TQisOwnList<TQisText> {};

// The "Curve" sections of a file by module and channel name (the first of
// each), so that matching curves takes time in proportion to the file.
class TQisCurveIndex {
public:
    explicit TQisCurveIndex(const TWinIniFile& Ini);
    // The section with both names, else the first with the channel name (bBoth
    // false); null when none.
    const std::string* Find(const std::string& sModul, const std::string& sChannel, bool& bBoth) const;

private:
    std::unordered_map<std::string, std::string> FByBoth, FByChannel;
};

class TQisSettings {
public:
    TQisSettings(); // defaults as Clear, every Valid false
    ~TQisSettings();
    TQisSettings(const TQisSettings&) = delete;
    TQisSettings& operator=(const TQisSettings&) = delete;

    // Takes every value, font, axis, cursor, curve, calculated channel and text
    // of Source (copies of its items), so that another thread can write them
    // while Source goes on changing.
    void Assign(const TQisSettings& Source);

    // Empties curves, calculated channels and texts and sets the default values
    // (the Valid flags stay).
    void Clear();
    // Reads everything but the calculated channels; a missing file reads as
    // empty. Curves already in CurveList take their style from the matching
    // "Curve" section.
    void OpenFile(const std::string& sFileName);
    // The same from a file already read.
    void OpenFile(const TWinIniFile& Ini);
    // Only the curves' part of OpenFile, with the curve sections found once:
    // for callers that apply one file to many curve lists.
    void ReadCurves(const TWinIniFile& Ini, const TQisCurveIndex& Index);
    // Writes everything but the calculated channels; other sections stay.
    void SaveFile(const std::string& sFileName);
    // Appends one curve per "Curve" section.
    void OpenCurveFile(const std::string& sFileName);
    // Rewrites only the "Curve" sections, Valid values only.
    void SaveCurveFile(const std::string& sFileName);
    // Appends one calculated channel per "Calc" section.
    void OpenCalcFile(const std::string& sFileName);
    // Rewrites only the "Calc" sections, every value.
    void SaveCalcFile(const std::string& sFileName);
    // Deletes curve idx when it exists.
    void DeleteCurve(int idx);

    TQisStr& Title() { return FTitle; }
    TQisBool& ShowQirname() { return FShowQirname; }
    TQisStr& Foot() { return FFoot; }
    TQisBool& ShowStarttime() { return FShowStarttime; }
    TQisBool& PrintLandscape() { return FPrintLandscape; }
    TQisBool& PrintProportional() { return FPrintProportional; }
    TQisRect& PrintMargins() { return FPrintMargins; }
    TQisBool& LegendExt() { return FLegendExt; }
    TQisInt& OnlineRate() { return FOnlineRate; }
    TQisInt& DispTime() { return FDispTime; }
    TQisBool& DispLimits() { return FDispLimits; }
    TQisBool& ViewCalc() { return FViewCalc; }
    TQisBool& ViewLimit() { return FViewLimit; }

    TWinIniFile* FFile = nullptr; // only during an open or save call
    std::string FSection;         // the section being read or written
    bool FWriteAll = false;       // write every value, Valid or not

    TQisStr FTitle;
    TQisBool FShowQirname; // show the logger name
    TQisStr FFoot;
    TQisBool FShowStarttime, FPrintLandscape, FPrintProportional;
    TQisBool FLegendExt; // legend with check boxes
    TQisRect FPrintMargins;
    TQisInt FOnlineRate; // poll interval of the online programs, ms
    TQisInt FDispTime;   // chart time window in s, 0 = automatic
    TQisBool FDispLimits, FViewCalc, FViewLimit;

    std::array<TQisSettingsFont, 4> Fonts; // title, axes, legend, text
    TQisSettingsCurveList CurveList;
    std::array<TQisSettingsAxis, 3> Axes; // bottom, left, right
    std::array<TQisSettingsCursor, 2> Cursors;
    TQisCalcList CalcList;
    TQisTextList TextList;

private:
    void ReadStr(const char* Key, TQisStr& v);
    void ReadInt(const char* Key, TQisInt& v);
    void ReadBool(const char* Key, TQisBool& v);
    void ReadDbl(const char* Key, TQisDbl& v);
    void WriteStr(const char* Key, const TQisStr& v);
    void WriteInt(const char* Key, const TQisInt& v);
    void WriteBool(const char* Key, const TQisBool& v);
    void WriteDbl(const char* Key, const TQisDbl& v);

    void ReadGeneral();
    void WriteGeneral();
    void ReadCurveStyle(TQisSettingsCurve& c);
    template <typename TList, typename TWriteItem>
    void WriteList(const char* sPrefix, const TList& List, TWriteItem WriteItem);
    void WriteCurves();
    void WriteTexts();
    void WriteCalcs();
    std::vector<std::string> SectionsOf(const std::string& sPrefix) const;
    void EraseSectionsOf(const std::string& sPrefix);
};
