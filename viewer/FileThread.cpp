#include "viewer/FileThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"

#include <memory>
#include <vector>

namespace {

// What the loader keeps between blocks.
struct TLoadState {
    std::vector<char> Gap; // a gap is pending on the channel
    std::string sCreator;  // block 1, for block 14
};

bool ItemsLeft(const TDataFile& f) { return f.BlockPos() + 1 < f.BlockSize(); }

// The container reads an empty string back as one blank; a logger without a
// name is written that way.
std::string ReadName(TDataFile& f)
{
    std::string s = f.ReadString();
    return s == " " ? std::string() : s;
}

void ReadRecords(TDataFile& f, TDataBase& db, TLoadState& st, int BlockNo)
{
    auto& series = db.Chart().Series;
    const std::size_t n = series.size();
    const std::size_t recSize = 8 + 4 * n;
    std::vector<TChartSeries*> ps(n);
    for (std::size_t i = 0; i < n; ++i) ps[i] = series[i].get();
    char* gap = st.Gap.data();
    while (ItemsLeft(f)) {
        // A record cut short (a truncated file) ends the block like an invalid
        // time: what was read before it stays.
        if (f.BlockSize() - f.BlockPos() < recSize) return;
        double t = f.ReadDouble();
        if (!IsValidDataTime(BlockNo, t)) return;
        double x = t * 24 * 60 * 60;
        for (std::size_t i = 0; i < n; ++i) {
            float v = f.ReadSingle();
            uint32_t bits = SampleBits(v);
            if (bits == cNoValueBits) continue;
            TChartSeries& s = *ps[i];
            if (bits == cGapValueBits) {
                s.AddGap(x);
                s.bBreakAtNulls = true;
                gap[i] = true;
            } else if (gap[i]) {
                gap[i] = false;
                s.AddAfterGap(x, v);
            } else {
                s.AddPoint(x, v);
            }
        }
    }
}

void AddLimitLine(TDataBase& db, double Value, TPenStyle Style, int& LTool)
{
    TChartTool t;
    t.Kind = tkLimitLine;
    t.Value = Value;
    t.nPenStyle = Style;
    t.nPenWidth = 2;
    t.bDraggable = false;
    // Hidden until Curve_SetLimitLines binds it to its curve, so the line of a
    // channel without samples never shows.
    t.bActive = false;
    LTool = db.Chart().AddTool(t);
}

void HandleBlock(TDataFile& f, TDataBase& db, TLoadState& st, int BlockNo)
{
    TQisSettingsCurveList& curves = db.Settings().CurveList;
    TChartState& chart = db.Chart();
    switch (f.BlockType()) {
    case btCreator:
        st.sCreator = f.ReadString();
        break;
    case btStart: {
        double start = f.ReadDouble();
        db.SetStartTime(start);
        chart.SubFoot.Lines = {rsStartTime.Text() + " " + FormatDateTimeType(0, Date2000 + start)};
        break;
    }
    case btModule:
        while (ItemsLeft(f)) {
            TChartSeries& s = chart.AddSeries();
            st.Gap.push_back(false);
            s.nTag = chart.SeriesCount() - 1;
            s.bActive = false;
            s.sValueFormat.clear();
            TQisSettingsCurve* c = curves.Add();
            std::string name = f.ReadString();
            if (s.nTag == 0) db.sValSN = name;
            c->sModulName.Value = name;
        }
        break;
    case btChannel:
    case btUnit:
        for (int k = 0; ItemsLeft(f) && k < curves.Count(); ++k) {
            TQisSettingsCurve* c = curves.GetItem(k);
            (f.BlockType() == btChannel ? c->sChannelName : c->sUnit).Value = f.ReadString();
        }
        break;
    case btData:
        ReadRecords(f, db, st, BlockNo);
        break;
    case btLogger:
        chart.SubTitle.Lines = {rsQirName.Text() + " " + f.ReadString()};
        break;
    case btLimits:
        for (int k = 0; ItemsLeft(f); ++k) {
            if (k >= curves.Count()) {
                // More entries than channels: the block cannot be trusted.
                for (int j = 0; j < curves.Count(); ++j) {
                    curves.GetItem(j)->LAlarm.Value = 0;
                    curves.GetItem(j)->LRecord.Value = 0;
                }
                db.ClearLimitLines();
                break;
            }
            TQisSettingsCurve* c = curves.GetItem(k);
            c->LAlarm.Value = f.ReadWord();
            c->LRecord.Value = f.ReadWord();
            c->LValue1.Value = f.ReadSingle();
            c->LValue2.Value = f.ReadSingle();
            if (c->IsAlarmLine1()) AddLimitLine(db, c->LValue1.Value, psDashDotDot, c->LTool1);
            if (c->IsAlarmLine2()) AddLimitLine(db, c->LValue2.Value, psDash, c->LTool2);
        }
        break;
    case btLoggerName: {
        db.ViewExt = tvxDIFF_NAME;
        int read = 0;
        for (int k = 0; ItemsLeft(f) && k < curves.Count(); ++k, ++read)
            curves.GetItem(k)->sLoggername.Value = ReadName(f);
        db.sValNAME = read > 0 ? curves.GetItem(0)->sLoggername.Value : "";
        break;
    }
    case btValidated:
        if (st.sCreator == cValidatedCreator) db.ValidateSW = true;
        break;
    default:
        break;
    }
}

} // namespace

void TFileThread::Load(TDataBase& DataBase, const TAnswerProc& AnswerProc,
                       const std::function<bool()>& Terminated)
{
    auto answer = [&](int Index, const std::string& sText) {
        if (AnswerProc) AnswerProc(Index, sText);
    };
    int final = faFAILED;
    int blocks = 0;
    DataBase.sValNAME.clear();
    DataBase.sValSN.clear();
    DataBase.ViewExt = tvxNONE;

    std::unique_ptr<TDataFile> file;
    try {
        file = TDataFile::CreateLoad(DataBase.sFilename());
        if (!file->IsLoadOk()) file.reset();
    } catch (...) {
        file.reset();
    }
    if (!file) {
        answer(faNOT_OPENED, DataBase.sFilename());
        answer(faNO_FILE, "");
        return;
    }

    try {
        TLoadState st;
        for (;;) {
            if (!file->ReadBlock()) {
                if (file->IsStreamCut()) answer(faDEFECT, rsQirFileDefect);
                final = faCOMPLETE;
                break;
            }
            if (Terminated()) break;
            ++blocks;
            answer(faBLOCK, std::to_string(blocks));
            HandleBlock(*file, DataBase, st, blocks);
        }
    } catch (...) {
        // Reported below as an interrupted load.
    }
    if (final == faCOMPLETE) {
        answer(faEND, "");
    } else if (Terminated()) {
        answer(faSTOPPED, "");
        final = faCANCELLED;
    } else {
        answer(faERROR, "");
    }
    file.reset();
    answer(final, "");
}

TFileThread::TFileThread(TDataBase& DataBase, TAnswerProc AnswerProc)
    : FAnswerProc(std::move(AnswerProc)), FDataBase(DataBase)
{
}

TFileThread* TFileThread::Create(TDataBase& DataBase, TAnswerProc AnswerProc)
{
    auto* t = new TFileThread(DataBase, std::move(AnswerProc));
    DataBase.ValidateSW = false;
    t->FreeOnTerminate = true;
    t->Start();
    return t;
}

void TFileThread::Answer(int Index, const std::string& sText)
{
    FAnswerIndex = Index;
    FAnswerText = sText;
    Synchronize([this] { DoAnswer(); });
}

void TFileThread::DoAnswer()
{
    if (FAnswerProc) FAnswerProc(FAnswerIndex, FAnswerText);
}

void TFileThread::Execute()
{
    Load(FDataBase, [this](int Index, const std::string& sText) { Answer(Index, sText); },
         [this] { return Terminated(); });
}

void FileLoadStart(TDataBase& DataBase, const std::string& FileName)
{
    DataBase.Repaint(false);
    DataBase.SetFilename(FileName);
}

TLoadSettings FileLoadComplete(TDataBase& DataBase, const std::string& TemplateExt,
                               const std::string& TemplateFile)
{
    DataBase.DeleteEmptyCurves();
    DataBase.CheckExtView();
    DataBase.Ini_CreateOriginalNames();
    if (DataBase.Curve_Count() > 0) DataBase.Curve_AxisSet(0, 1);
    DataBase.Ini_Store(-1);
    std::string beside = ReplaceFileExt(DataBase.sFilename(), TemplateExt);
    if (!DataBase.sFilename().empty() && CheckFileExists(beside)) {
        DataBase.Ini_FileOpen(beside);
        return lsBESIDE;
    }
    if (!TemplateFile.empty() && CheckFileExists(TemplateFile)) {
        DataBase.Ini_FileOpen(TemplateFile);
        return lsTEMPLATE;
    }
    DataBase.Ini_Update();
    return lsDEFAULTS;
}

void FileLoadReset(TDataBase& DataBase)
{
    DataBase.ValidateSW = false;
    DataBase.SetFilename("");
}
