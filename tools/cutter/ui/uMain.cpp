#include "tools/cutter/ui/uMain.h"
#include "tools/common/ui/uToolWindow.h"

#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uConvertTexts.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uDateTimeInput.h"
#include "foundation/ui/uListFit.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "tools/common/uToolTexts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cctype>
#include <cstdio>
#include <vector>

int CutterExitCode = 0;
std::unique_ptr<TCsvRoute> PendingCsvRoute;

namespace {

using toolui::Q;

TResString rsFirstTime("Beginn [s]");
TResString rsLastTime("Ende [s]");
TResString rsModule("Modul");
TResString rsSensor("Sensor");
TResString rsUnit("Einheit");
TResString rsFirstAfterLast("FEHLER: Der Beginn liegt nach dem Ende !");
TResString rsMatFileWritten("Datei [%s] geschrieben.");

const TLanguageRes cWindowTable[] = {
    {&rsFirstTime, "Beginning [s]", "Beginn [s]", "Début [s]"},
    {&rsLastTime, "End [s]", "Ende [s]", "Fin [s]"},
    {&rsModule, "Module", "Modul", "Module"},
    {&rsSensor, "Sensor", "Sensor", "Capteur"},
    {&rsUnit, "Unit", "Einheit", "Unité"},
    {&rsFirstAfterLast, "ERROR: The beginning lies after the end !", "FEHLER: Der Beginn liegt nach dem Ende !",
     "ERREUR : Le début se situe après la fin !"},
    {&rsMatFileWritten, "File [%s] written.", "Datei [%s] geschrieben.", "Fichier [%s] enregistré."},
};

// Numbers of the command line, with the "." fixed at start; the conversion
// error in the chosen language.
double ParamFloat(const std::string& s)
{
    double v = 0;
    if (!TryStrToFloat(s, v)) throw InvalidNumberError(rsInvalidFloat, s);
    return v;
}

int ParamInt(const std::string& s)
{
    bool digits = !s.empty();
    for (char c : s)
        if (c < '0' || c > '9') digits = false;
    int64_t v = 0;
    if (!digits || !TryStrToInt(s, v) || v > 65535) throw InvalidNumberError(rsInvalidInteger, s);
    return static_cast<int>(v);
}

// The channel mask: reading stops at the first character that is no
// hexadecimal digit, so a mask must begin with one; one that selects nothing
// at all by its first character is a mistyped mask, not an empty selection.
std::string ParamMask(const std::string& s)
{
    if (s.empty() || !std::isxdigit(static_cast<unsigned char>(s[0])))
        throw InvalidNumberError(rsInvalidHex, s);
    return s;
}

constexpr int cCountRole = Qt::UserRole + 1; // sub-items a row has so far

} // namespace

std::span<const TLanguageRes> CutterLanguageTable()
{
    static const std::vector<TLanguageRes> table = toolui::JoinLanguageTables(
        {cWindowTable, cutter::CutWindowLanguageTable(), toolui::ToolLanguageTable(), CutterThreadLanguageTable()});
    return table;
}

namespace cutter {

TForm1::TForm1(TCutterProgram Program, QWidget* parent)
    : TCutWindow(CutterExitCode, 3, parent), FProgram(Program)
{
    QGridLayout* top = Top;
    lblFirstTime = new QLabel(Panel1);
    vedFirstTime = new TValidateEdit(Panel1);
    vedFirstTime->SetMode(vmFloat);
    abtFirstTime = new QPushButton("...", Panel1);
    lblLastTime = new QLabel(Panel1);
    vedLastTime = new TValidateEdit(Panel1);
    vedLastTime->SetMode(vmFloat);
    abtLastTime = new QPushButton("...", Panel1);
    for (QPushButton* b : {abtFirstTime, abtLastTime}) b->setFixedWidth(28);
    top->addWidget(lblFirstTime, 2, 0);
    top->addWidget(vedFirstTime, 2, 1);
    top->addWidget(abtFirstTime, 2, 2);
    top->addWidget(lblLastTime, 3, 0);
    top->addWidget(vedLastTime, 3, 1);
    top->addWidget(abtLastTime, 3, 2);
    ListView1 = new QTreeWidget(Panel1);
    ListView1->setColumnCount(4);
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->resizeSection(0, 30);
    top->addWidget(ListView1, 4, 0, 1, 3);
    top->addWidget(btnContinue, 5, 0, 1, 3);
    top->setRowStretch(4, 1);
    ListView1->setObjectName("ListView1");

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnContinue, &QPushButton::clicked, this, [this] { btnContinueClick(); });
    connect(abtFirstTime, &QPushButton::clicked, this, [this] { abtTimeClick(vedFirstTime); });
    connect(abtLastTime, &QPushButton::clicked, this, [this] { abtTimeClick(vedLastTime); });

    FormCreate();
}

// The channel list's columns as wide as their heads and texts, and the list
// wide enough to show them all (the window grows with it).
static void FitListColumns(QTreeWidget* List)
{
    for (int c = 1; c < List->columnCount(); ++c) List->resizeColumnToContents(c);
    ShowAllColumns(List);
}

void TForm1::LoadLanguageRes()
{
    LoadFrameTexts();
    lblFirstTime->setText(Q(rsFirstTime));
    lblLastTime->setText(Q(rsLastTime));
    ListView1->setHeaderLabels({"", Q(rsModule), Q(rsSensor), Q(rsUnit)});
    FitListColumns(ListView1);
}

void TForm1::FormCreate()
{
    LoadLanguageRes();
    if (FProgram == cpMatlab) SetToolTitle("Matlab", nullptr);
    else SetToolTitle("Cutter");

    const int n = ParamCount();
    try {
        if (n == 4) {
            FTimes->FirstTime = ParamFloat(ParamStr(3));
            FTimes->LastTime = ParamFloat(ParamStr(4));
            if (FirstAfterLast(FTimes->FirstTime, FTimes->LastTime)) return;
            FAutoExit = 1;
            SetLayout(true);
            ListView1->clear();
            StartCut(cmCut, ParamStr(1), ParamStr(2), false);
            return;
        }
        if (n == 6 || n == 7) {
            const double first = ParamFloat(ParamStr(3));
            const double last = ParamFloat(ParamStr(4));
            const int count = ParamInt(ParamStr(5));
            const std::string mask = ParamMask(ParamStr(6));
            if (FirstAfterLast(first, last)) return;
            FTimes->FirstTime = first;
            FTimes->LastTime = last;
            SetLayout(true);
            FillList(SetChannelMask(count, mask));
            // The Matlab export takes a seventh parameter as the six-parameter form.
            // The converter would write its text over the input: the cut's own
            // refusal answers (1001) and nothing is written.
            if (n == 7 && ParamStr(7) == "csv" && FProgram == cpCutter && !IsSameFile(ParamStr(1), ParamStr(2))) {
                FAutoExit = 2;
                FOut = ParamStr(2);
                // The output's name is held from now on, as every writer holds
                // it: an output that cannot be written is refused before the
                // cut. The cut goes into a hidden file beside the output, which
                // the messages never name: they name the output.
                try {
                    FCsvOut = std::make_unique<TAtomicFile>(FOut);
                    FCsvTemp = std::make_unique<THiddenTempFile>(FOut);
                } catch (const EStreamError& e) {
                    EndAtOnce(WithReason(Format(rsCutOutputOpen, {FOut}), e.Reason()), cutOutputCreate);
                    return;
                }
                StartCut(cmCut, ParamStr(1), FCsvTemp->Name(), true, FOut);
            } else {
                FAutoExit = 1;
                StartCut(cmCut, ParamStr(1), ParamStr(2), true);
            }
            return;
        }
    } catch (const EConvertError& e) {
        EndAtOnce(e.what(), cutBadParameter);
        return;
    }
    FAutoExit = 0;
    SetLayout(false);
}

bool TForm1::FirstAfterLast(double First, double Last)
{
    // Such a window holds no record: the cut would write a file without data
    // and call it done.
    if (!(First > Last)) return false;
    EndAtOnce(rsFirstAfterLast.Text(), cutBadParameter);
    return true;
}

void TForm1::EndAtOnce(const std::string& Text, int Code)
{
    // A command line has no one at the window to read a box: the error goes
    // to standard error and the window closes, as after a failed job.
    std::fprintf(stderr, "%s\n", Text.c_str());
    CutterExitCode = Code;
    FAutoExit = 1;
    SetLayout(true);
    Edit1->setText(Q(Text));
    QTimer::singleShot(0, this, [this] { close(); });
}

void TForm1::SetLayout(bool bCompact)
{
    FCompact = bCompact;
    Panel1->setVisible(!bCompact);
    if (bCompact) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        resize(280, 412);
    }
}

void TForm1::FillList(const std::vector<bool>& Rows)
{
    ListView1->clear();
    for (bool b : Rows) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, b ? Qt::Checked : Qt::Unchecked);
        item->setData(0, cCountRole, 0);
    }
}

std::vector<bool> TForm1::CheckedRows() const
{
    std::vector<bool> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        rows.push_back(ListView1->topLevelItem(i)->checkState(0) == Qt::Checked);
    return rows;
}

void TForm1::AddListText(int Item, int SubItem, const std::string& Text)
{
    if (SubItem < 0) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setText(1, Q(Text));
        item->setData(0, cCountRole, 1);
        return;
    }
    if (Item < 0 || Item >= ListView1->topLevelItemCount()) return;
    QTreeWidgetItem* item = ListView1->topLevelItem(Item);
    const int next = item->data(0, cCountRole).toInt() + 1;
    if (next >= ListView1->columnCount()) ListView1->setColumnCount(next + 1);
    item->setText(next, Q(Text));
    item->setData(0, cCountRole, next);
}

void TForm1::StartCut(TCutMode Mode, const std::string& sIn, const std::string& sOut, bool bWithList,
                      const std::string& sOutName)
{
    std::optional<std::vector<bool>> selection;
    if (Mode == cmCut && bWithList) selection = CheckedRows();
    TListTextProc list;
    if (Mode == cmOnlyRead) list = [this](int Item, int SubItem, const std::string& Text) { AddListText(Item, SubItem, Text); };
    StartJob(Mode, std::move(list), sIn, sOut, std::move(selection), FProgram == cpMatlab ? coMat : coQir, sOutName);
}

void TForm1::btnStartClick()
{
    if (Working()) return;
    std::string file;
    if (!QirDlg.OpenQirFile(FIn, file)) return;
    FIn = file;
    ListView1->clear();
    StartCut(cmOnlyRead, FIn, "", true);
}

void TForm1::btnContinueClick()
{
    if (Working()) return;
    // A field left as the scan filled it keeps the value read: its text shows
    // fewer digits than the value holds.
    double first = FTimes->FirstTime, last = FTimes->LastTime;
    if (vedFirstTime->text() != FScanned.First && !FieldNumber(vedFirstTime, first)) return;
    if (vedLastTime->text() != FScanned.Last && !FieldNumber(vedLastTime, last)) return;
    if (first > last) {
        // Refused before anything is asked or written; the fields stay to be mended.
        ShowStatus(rsFirstAfterLast.Text());
        return;
    }
    if (FProgram == cpMatlab) {
        FOut = ReplaceFileExt(FIn, ".mat");
    } else {
        std::string file;
        if (!QirDlg.SaveQirFile(FOut, true, file)) return;
        FOut = file;
    }
    FTimes->FirstTime = first;
    FTimes->LastTime = last;
    StartCut(cmCut, FIn, FOut, true);
}

void TForm1::abtTimeClick(TValidateEdit* Edit)
{
    const QPoint pos = Edit->mapToGlobal(QPoint(0, Edit->height()));
    double t = Edit->FloatValue();
    const int r = FTimes->XType == 1 ? ShowTimeInput(pos, t) : ShowDateInput(pos, FTimes->StartTime, t);
    if (r == 1) Edit->setText(Q(FloatToText(t)));
}

void TForm1::ShowStatus(const std::string& sText)
{
    TCutWindow::ShowStatus(sText);
    if (FProgram == cpMatlab) Edit1->setToolTip(Q(sText));
}

void TForm1::JobAnswered(unsigned Index)
{
    if (Index == cutScanned) {
        edtStartTime->setText(Q(DateTimeText(FTimes->StartTime)));
        vedFirstTime->setText(Q(FloatToText(FTimes->FirstTime)));
        vedLastTime->setText(Q(FloatToText(FTimes->LastTime)));
        FScanned = {vedFirstTime->text(), vedLastTime->text()};
        btnContinue->setEnabled(true);
        FitListColumns(ListView1);
        GrowToContents(this);
    } else {
        // The Matlab export asks for no name: the user learns which file it wrote.
        if (FProgram == cpMatlab && (Index == cutDone || Index == cutTooMany))
            ShowStatus(Edit1->text().toStdString() + " " + Format(rsMatFileWritten, {FOut}));
        // A new cut needs a new scan.
        edtStartTime->clear();
        vedFirstTime->clear();
        vedLastTime->clear();
        ListView1->clear();
    }
    if (Index > 1 && FAutoExit > 0) {
        // The window closes by itself: the status line that says why there is
        // no output would go with it unread.
        const std::string status = Edit1->text().toStdString();
        if (Index != cutDone && !status.empty()) std::fprintf(stderr, "%s\n", status.c_str());
        // Only a whole cut is converted: a failed or cancelled one has
        // nothing for the converter, and its temporary file goes with the window.
        if (FAutoExit == 2 && Index == cutDone)
            PendingCsvRoute = std::make_unique<TCsvRoute>(TCsvRoute{std::move(FCsvTemp), std::move(FCsvOut), FOut});
        CloseWhenDone();
    }
}

} // namespace cutter
