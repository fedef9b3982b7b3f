/*
 * Builds a tab widget whose controls edit a working copy of the display settings held by
 * TDataBase, and moves values between the two one tab at a time. Enter pulls the chart's state
 * into that copy and fills the visible tab; switching tabs stores the one being left before the
 * next is filled; Leave stores the visible tab, applies the copy to the chart and calls OnApplied.
 * FTab names the tab that the next switch will store, and FSwitching mutes TabChanged while the
 * code itself changes pages. The constructor builds the tabs without filling them from the
 * settings, so Enter has to run before StoreTab.
 */
#include "viewer/ui/uViewerCfg.h"

#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uNumbers.h"
#include "foundation/ui/uDateTimeInput.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "viewer/DataBase.h"
#include "viewer/ui/uViewerCfgCurves.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TResString rsCfgGeneral("Allgemein");
TResString rsCfgCurves("Kurven");
TResString rsCfgAxisBottom("Zeitachse X");
TResString rsCfgAxisLeft("linke Y-Achse");
TResString rsCfgAxisRight("rechte Y-Achse");
TResString rsCfgCursors("Fadenkreuz");
TResString rsCfgTitle("Titel");
TResString rsCfgShowQirName("QIR-Namen anzeigen");
TResString rsCfgFoot("Fusszeile");
TResString rsCfgShowStart("Startdatum und -zeit anzeigen");
TResString rsCfgFonts("Schriftart");
TResString rsCfgFontTitle("Titel");
TResString rsCfgFontAxes("Achsen");
TResString rsCfgFontLegend("Legende");
TResString rsCfgFontText("Text");
// The position of a style in this comma list is the number stored in the font settings: normal is
// 0, fett 1, kursiv 2 and fett+kursiv 3. Translations have to keep this order.
TResString rsCfgFontStyles("normal,fett,kursiv,fett+kursiv");
TResString rsCfgNumber("Nummer");
TResString rsCfgName("Name");
TResString rsCfgAxis("Achse");
TResString rsCfgColor("Farbe");
TResString rsCfgWidth("Strichstärke");
TResString rsCfgStyle("Stil");
TResString rsCfgFormat("Format");
TResString rsCfgLineTypes("Linie,Line+Punkt,Punkt");
TResString rsCfgAuto("automatisch");
TResString rsCfgMin("Minimum");
TResString rsCfgMax("Maximum");
TResString rsCfgInc("Inkrement");
TResString rsCfgType("Typ");
TResString rsCfgXType0("Zeitachse im Sekunden-Format beginnend mit 0");
TResString rsCfgXType1("Zeitachse im Uhrzeit-Format beginnend mit 0");
TResString rsCfgXType2("Zeitachse im Datum-/Uhrzeit-Format");
TResString rsCfgCursorNote("Hinweis: Änderungen werden u.U. nur mit Aktivierung des Fadenkreuzes wirksam !");
TResString rsCfgCursor1("Fadenkreuz 1");
TResString rsCfgCursor2("Fadenkreuz 2");
TResString rsCfgYAxis("Y-Achse");
TResString rsCfgCursorAxes("links,rechts");
TResString rsCfgFormatX("Format X");
TResString rsCfgFormatY("Format Y");
TResString rsCfgHelpHint("Hinweis:");
TResString rsCfgHelpLine1("Die Beschriftung der Zeitachse erfolgt von rechts !");
TResString rsCfgHelpLine2("Geben Sie daher einen Endwert ein, welcher auf dem gewünschten Intervall liegt.");
TResString rsSameFileRefused("Eingabe- und Ausgabedatei müssen verschieden sein !");

namespace {

// A row holds the resource, then its English, German and French text. The comma lists need the
// same number of entries in the same order in each language, because the boxes store an entry's
// index and not its text.
const TLanguageRes Table[] = {
    {&rsCfgGeneral, "General", "Allgemein", "Général"},
    {&rsCfgCurves, "Curves", "Kurven", "Courbes"},
    {&rsCfgAxisBottom, "Time axis X", "Zeitachse X", "Axe du temps X"},
    {&rsCfgAxisLeft, "Left Y axis", "linke Y-Achse", "Axe Y gauche"},
    {&rsCfgAxisRight, "Right Y axis", "rechte Y-Achse", "Axe Y droit"},
    {&rsCfgCursors, "Cross hair", "Fadenkreuz", "Réticule"},
    {&rsCfgTitle, "Title", "Titel", "Titre"},
    {&rsCfgShowQirName, "Show QIR names", "QIR-Namen anzeigen", "Afficher les noms QIR"},
    {&rsCfgFoot, "Footer", "Fusszeile", "Pied de page"},
    {&rsCfgShowStart, "Show start date and time", "Startdatum und -zeit anzeigen",
     "Afficher la date et l'heure de départ"},
    {&rsCfgFonts, "Font", "Schriftart", "Police"},
    {&rsCfgFontTitle, "Title", "Titel", "Titre"},
    {&rsCfgFontAxes, "Axes", "Achsen", "Axes"},
    {&rsCfgFontLegend, "Legend", "Legende", "Légende"},
    {&rsCfgFontText, "Text", "Text", "Texte"},
    {&rsCfgFontStyles, "normal,bold,italic,bold+italic", "normal,fett,kursiv,fett+kursiv",
     "normal,gras,italique,gras+italique"},
    {&rsCfgNumber, "Number", "Nummer", "Numéro"},
    {&rsCfgName, "Name", "Name", "Nom"},
    {&rsCfgAxis, "Axis", "Achse", "Axe"},
    {&rsCfgColor, "Colour", "Farbe", "Couleur"},
    {&rsCfgWidth, "Line width", "Strichstärke", "Épaisseur"},
    {&rsCfgStyle, "Style", "Stil", "Style"},
    {&rsCfgFormat, "Format", "Format", "Format"},
    {&rsCfgLineTypes, "Line,Line+Point,Point", "Linie,Line+Punkt,Punkt", "Ligne,Ligne+Point,Point"},
    {&rsCfgAuto, "automatic", "automatisch", "automatique"},
    {&rsCfgMin, "Minimum", "Minimum", "Minimum"},
    {&rsCfgMax, "Maximum", "Maximum", "Maximum"},
    {&rsCfgInc, "Increment", "Inkrement", "Incrément"},
    {&rsCfgType, "Type", "Typ", "Type"},
    {&rsCfgXType0, "Time axis in seconds starting with 0", "Zeitachse im Sekunden-Format beginnend mit 0",
     "Axe du temps en secondes commençant à 0"},
    {&rsCfgXType1, "Time axis in time format starting with 0", "Zeitachse im Uhrzeit-Format beginnend mit 0",
     "Axe du temps au format horaire commençant à 0"},
    {&rsCfgXType2, "Time axis in date/time format", "Zeitachse im Datum-/Uhrzeit-Format",
     "Axe du temps au format date/heure"},
    {&rsCfgCursorNote, "Note: changes may only take effect when the cross hair is activated !",
     "Hinweis: Änderungen werden u.U. nur mit Aktivierung des Fadenkreuzes wirksam !",
     "Remarque : les modifications ne prennent effet qu'à l'activation du réticule !"},
    {&rsCfgCursor1, "Cross hair 1", "Fadenkreuz 1", "Réticule 1"},
    {&rsCfgCursor2, "Cross hair 2", "Fadenkreuz 2", "Réticule 2"},
    {&rsCfgYAxis, "Y axis", "Y-Achse", "Axe Y"},
    {&rsCfgCursorAxes, "left,right", "links,rechts", "gauche,droite"},
    {&rsCfgFormatX, "Format X", "Format X", "Format X"},
    {&rsCfgFormatY, "Format Y", "Format Y", "Format Y"},
    {&rsCfgHelpHint, "Note:", "Hinweis:", "Remarque :"},
    {&rsCfgHelpLine1, "The time axis is labelled from the right !",
     "Die Beschriftung der Zeitachse erfolgt von rechts !", "L'axe du temps est gradué à partir de la droite !"},
    {&rsCfgHelpLine2, "Therefore enter an end value that lies on the desired interval.",
     "Geben Sie daher einen Endwert ein, welcher auf dem gewünschten Intervall liegt.",
     "Saisissez donc une valeur finale qui se trouve sur l'intervalle souhaité."},
    {&rsSameFileRefused, "Input and output files must be different !",
     "Eingabe- und Ausgabedatei müssen verschieden sein !", "Les fichiers d'entrée et de sortie doivent être différents !"},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const TResString& s) { return QString::fromStdString(s.Text()); }
std::string S(const QString& s) { return s.toStdString(); }

QStringList Items(const std::string& CommaText)
{
    QStringList r;
    for (const std::string& i : CommaTextToList(CommaText)) r << Q(i);
    return r;
}

// The elapsed-time styles of the time axis' type 1; the entry's index is stored.
const char* const cRelFormats[] = {"0+00:00:00.000", "000:00:00.000", "000:00.000", "0+00:00:00",
                                   "000:00:00",      "000:00",        "0+00:00",    "0+00"};
// Has to match the number of entries in cRelFormats; FillTab uses it as the upper bound for a
// stored style, so 7 is the last accepted one.
constexpr int cRelFormatCount = 8;

constexpr int cMaxAxisName = 250;

QStringList CommaLines(const std::string& CommaText)
{
    return Items(CommaText);
}

// Counterpart of CommaLines: one list entry for one line of the edit. Splitting an empty string
// would give one empty line, so an empty edit is handled apart and yields an empty list. Blank
// lines inside the text count as entries: "A", an empty line and "B" give three.
std::string LinesToComma(const QPlainTextEdit* e)
{
    std::vector<std::string> lines;
    const QString text = e->toPlainText();
    if (!text.isEmpty())
        for (const QString& l : text.split('\n')) lines.push_back(S(l));
    return ListToCommaText(lines);
}

QComboBox* FormatBox(QWidget* Parent, bool bEditable)
{
    auto* cb = new QComboBox(Parent);
    cb->setEditable(bEditable);
    return cb;
}

void SetBoxText(QComboBox* cb, const std::string& s)
{
    if (cb->isEditable()) cb->setCurrentText(Q(s));
    else cb->setCurrentIndex(cb->findText(Q(s)));
}

} // namespace

std::span<const TLanguageRes> CfgLanguageTable() { return Table; }

bool TCfgView::RefuseIfInvalid(TValidateEdit* Edit)
{
    if (Edit->IsValid()) return false;
    FInvalid = Edit;
    Edit->setFocus();
    return true;
}

// The tabs are added in the order of the cfg constants, since FillTab and StoreTab take the tab
// index as the section. FillFormatLists needs the format boxes of the axis and cursor tabs, and
// InitCfgControls needs the curve table and the date format box, so both run after the tabs exist.
TCfgView::TCfgView(TDataBase& DataBase, QWidget* Parent) : QTabWidget(Parent), FDataBase(DataBase)
{
    setObjectName("nbkCfg");
    addTab(CreateGeneralTab(), Q(rsCfgGeneral));
    auto* curves = new QWidget;
    curves->setObjectName("tabCfgCurves");
    auto* vc = new QVBoxLayout(curves);
    FCurves = new TCfgCurveTable(FDataBase, curves);
    vc->addWidget(FCurves);
    addTab(curves, Q(rsCfgCurves));
    addTab(CreateAxisTab(0), Q(rsCfgAxisBottom));
    addTab(CreateAxisTab(1), Q(rsCfgAxisLeft));
    addTab(CreateAxisTab(2), Q(rsCfgAxisRight));
    addTab(CreateCursorTab(), Q(rsCfgCursors));
    FillFormatLists();
    InitCfgControls();
    // Connected last: the first addTab already makes a page current and emits currentChanged,
    // which would make TabChanged store the still unfilled general controls into the settings.
    connect(this, &QTabWidget::currentChanged, this, &TCfgView::TabChanged);
}

QWidget* TCfgView::CreateGeneralTab()
{
    auto* w = new QWidget;
    w->setObjectName("tabCfgGeneral");
    auto* v = new QVBoxLayout(w);
    auto textGroup = [&](const TResString& caption, const char* name, QPlainTextEdit*& edit, const TResString& check,
                         const char* checkName, QCheckBox*& box) {
        auto* g = new QGroupBox(Q(caption));
        auto* h = new QHBoxLayout(g);
        edit = new QPlainTextEdit;
        edit->setObjectName(name);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
        box = new QCheckBox(Q(check));
        box->setObjectName(checkName);
        h->addWidget(edit, 1);
        h->addWidget(box, 0, Qt::AlignTop);
        v->addWidget(g);
    };
    textGroup(rsCfgTitle, "memCfgTitle", FTitle, rsCfgShowQirName, "chkCfgShowQirName", FShowQirName);
    textGroup(rsCfgFoot, "memCfgFoot", FFoot, rsCfgShowStart, "chkCfgShowStart", FShowStart);
    auto* g = new QGroupBox(Q(rsCfgFonts));
    auto* grid = new QGridLayout(g);
    // The row number doubles as the font index of Cfg_General_FontGet and Cfg_General_FontSet: 0
    // title, 1 axes, 2 legend, 3 text.
    const TResString* rows[] = {&rsCfgFontTitle, &rsCfgFontAxes, &rsCfgFontLegend, &rsCfgFontText};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(Q(*rows[i])), i, 0);
        FFontName[i] = new QFontComboBox;
        FFontName[i]->setObjectName(QString("cbxCfgFontName%1").arg(i));
        FFontName[i]->setEditable(true);
        FFontSize[i] = new TValidateEdit;
        FFontSize[i]->setObjectName(QString("edtCfgFontSize%1").arg(i));
        FFontSize[i]->SetMode(vmUnsigned);
        FFontSize[i]->setMaxLength(2);
        FFontSize[i]->setFixedWidth(40);
        FFontStyle[i] = new QComboBox;
        FFontStyle[i]->setObjectName(QString("cbxCfgFontStyle%1").arg(i));
        FFontStyle[i]->addItems(Items(rsCfgFontStyles.Text()));
        grid->addWidget(FFontName[i], i, 1);
        grid->addWidget(FFontSize[i], i, 2);
        grid->addWidget(FFontStyle[i], i, 3);
    }
    grid->setColumnStretch(1, 1);
    v->addWidget(g);
    v->addStretch(1);
    return w;
}

// Axis has to be 0, 1 or 2; it indexes cNames and FAxis without a check. The picker buttons, the
// help button and the XType, RelFormat and DateFormat boxes are created for axis 0 alone and stay
// null for the others, so code using them has to test the axis first.
QWidget* TCfgView::CreateAxisTab(int Axis)
{
    static const char* const cNames[] = {"Bottom", "Left", "Right"};
    const QString n = cNames[Axis];
    auto* w = new QWidget;
    w->setObjectName("tabCfgAxis" + n);
    auto* grid = new QGridLayout(w);
    TAxisControls& c = FAxis[Axis];
    int row = 0;
    auto label = [&](const TResString& t) { grid->addWidget(new QLabel(Q(t)), row, 0); };
    label(rsCfgName);
    c.Name = new QLineEdit;
    c.Name->setObjectName("edtCfgAxis" + n + "Name");
    c.Name->setMaxLength(cMaxAxisName);
    grid->addWidget(c.Name, row++, 1, 1, 3);
    c.Auto = new QCheckBox(Q(rsCfgAuto));
    c.Auto->setObjectName("chkCfgAxis" + n + "Auto");
    grid->addWidget(c.Auto, row++, 1);
    connect(c.Auto, &QCheckBox::toggled, this, [this, Axis] { AutoClicked(Axis); });
    auto number = [&](const TResString& caption, const char* key, TValidateEdit*& e, QPushButton** pick) {
        label(caption);
        e = new TValidateEdit;
        e->setObjectName("edtCfgAxis" + n + key);
        e->SetMode(vmFloat);
        grid->addWidget(e, row, 1);
        if (pick) {
            *pick = new QPushButton("...");
            (*pick)->setObjectName("abtCfgAxis" + n + key);
            (*pick)->setFixedWidth(30);
            grid->addWidget(*pick, row, 2);
        }
        ++row;
    };
    const bool bottom = Axis == 0;
    number(rsCfgMin, "Min", c.Min, bottom ? &c.MinPick : nullptr);
    number(rsCfgMax, "Max", c.Max, bottom ? &c.MaxPick : nullptr);
    number(rsCfgInc, "Inc", c.Inc, bottom ? &c.IncPick : nullptr);
    if (bottom) {
        connect(c.MinPick, &QPushButton::clicked, this, [this] { PickTime(FAxis[0].Min); });
        connect(c.MaxPick, &QPushButton::clicked, this, [this] { PickTime(FAxis[0].Max); });
        connect(c.IncPick, &QPushButton::clicked, this, [this] { PickInterval(); });
        label(rsCfgType);
        c.XType = new QComboBox;
        c.XType->setObjectName("cbxCfgAxisBottomType");
        c.XType->addItems({Q(rsCfgXType0), Q(rsCfgXType1), Q(rsCfgXType2)});
        grid->addWidget(c.XType, row++, 1, 1, 3);
        // activated reports a choice by the user and not a setCurrentIndex from code, so FillTab
        // has to call ShowXTypeControls on its own.
        connect(c.XType, &QComboBox::activated, this, [this](int t) { ShowXTypeControls(t); });
    }
    label(rsCfgFormat);
    auto* fh = new QHBoxLayout;
    c.Format = FormatBox(w, true);
    c.Format->setObjectName("cbxCfgAxis" + n + "Format");
    fh->addWidget(c.Format, 1);
    if (bottom) {
        c.RelFormat = FormatBox(w, false);
        c.RelFormat->setObjectName("cbxCfgAxisBottomRelFormat");
        for (const char* f : cRelFormats) c.RelFormat->addItem(f);
        c.DateFormat = FormatBox(w, true);
        c.DateFormat->setObjectName("cbxCfgAxisBottomDateFormat");
        fh->addWidget(c.RelFormat, 1);
        fh->addWidget(c.DateFormat, 1);
        c.Help = new QPushButton("?");
        c.Help->setObjectName("btnCfgAxisBottomHelp");
        c.Help->setFixedWidth(30);
        connect(c.Help, &QPushButton::clicked, this, &TCfgView::ShowXHelp);
        fh->addWidget(c.Help);
    }
    grid->addLayout(fh, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // row is now one past the last used row, 7 for the time axis and 6 for the value axes. This
    // empty row takes the spare height and keeps the controls at the top.
    grid->setRowStretch(row, 1);
    return w;
}

QWidget* TCfgView::CreateCursorTab()
{
    auto* w = new QWidget;
    w->setObjectName("tabCfgCursors");
    auto* v = new QVBoxLayout(w);
    auto* note = new QLabel(Q(rsCfgCursorNote));
    note->setObjectName("lblCfgCursorNote");
    note->setWordWrap(true);
    v->addWidget(note);
    auto* h = new QHBoxLayout;
    for (int c = 0; c < 2; ++c) {
        auto* g = new QGroupBox(Q(c == 0 ? rsCfgCursor1 : rsCfgCursor2));
        auto* grid = new QGridLayout(g);
        const QString n = QString::number(c + 1);
        grid->addWidget(new QLabel(Q(rsCfgYAxis)), 0, 0);
        FCursorAxis[c] = new QComboBox;
        FCursorAxis[c]->setObjectName("cbxCfgCursor" + n + "Axis");
        FCursorAxis[c]->addItems(Items(rsCfgCursorAxes.Text()));
        grid->addWidget(FCursorAxis[c], 0, 1);
        grid->addWidget(new QLabel(Q(rsCfgFormatX)), 1, 0);
        // Cursor c uses slot c * 2 for X and c * 2 + 1 for Y, so the second cursor has 2 and 3.
        // FillTab and StoreTab pass the same slot number to the data model.
        FCursorFormat[c * 2] = FormatBox(g, true);
        FCursorFormat[c * 2]->setObjectName("cbxCfgCursor" + n + "FormatX");
        grid->addWidget(FCursorFormat[c * 2], 1, 1);
        grid->addWidget(new QLabel(Q(rsCfgFormatY)), 2, 0);
        FCursorFormat[c * 2 + 1] = FormatBox(g, true);
        FCursorFormat[c * 2 + 1]->setObjectName("cbxCfgCursor" + n + "FormatY");
        grid->addWidget(FCursorFormat[c * 2 + 1], 2, 1);
        grid->addWidget(new QLabel(Q(rsCfgWidth)), 3, 0);
        FCursorWidth[c] = new QComboBox;
        FCursorWidth[c]->setObjectName("cbxCfgCursor" + n + "Width");
        // The entry's index is stored for a cursor as it is, whereas the curve model adds one: the
        // third entry is 2 here and 3 for a curve.
        FCursorWidth[c]->addItems(Items(GetWidthList()));
        grid->addWidget(FCursorWidth[c], 3, 1);
        grid->setColumnStretch(1, 1);
        h->addWidget(g);
    }
    v->addLayout(h);
    v->addStretch(1);
    return w;
}

void TCfgView::FillFormatLists()
{
    const QStringList formats = Items(GetNumberFormatList());
    for (QComboBox* cb : {FAxis[0].Format, FAxis[1].Format, FAxis[2].Format, FCursorFormat[0], FCursorFormat[1],
                          FCursorFormat[2], FCursorFormat[3]}) {
        cb->clear();
        cb->addItems(formats);
    }
}

void TCfgView::InitCfgControls()
{
    FCurves->setUpdatesEnabled(false);
    // An open editor belongs to a cell of the old rows, so it is dropped before Reload resets the
    // model. Updates are off meanwhile to avoid painting the steps in between.
    FCurves->AbandonEdit();
    FCurves->Model()->SetNameEditable(!FDataBase.ValidateSW);
    FCurves->Model()->Reload();
    FCurves->setUpdatesEnabled(true);
    QComboBox* d = FAxis[0].DateFormat;
    d->clear();
    d->addItems({Q(GetDateTimeFormat(1)), "dd.mm.yy hh:mm:ss", "dd.mm.yyyy hh:mm:ss.zzz", "dd.mm hh:mm",
                 "dd hh:mm:ss"});
}

// ---- entering, leaving, undo ----

void TCfgView::Enter(int& NewPage)
{
    FCurves->ApplyLayout(FDataBase.ViewExt != tvxNONE);
    if (OnBusy) OnBusy();
    // Has to come before FillTab, which reads the settings and not the chart. Redo passes a tab
    // index to fetch one section; -1 here is for the whole state.
    FDataBase.Ini_Store(-1);
    FCurves->Model()->Reload();
    // A page in range is used once and handed back as -1, so 3 opens the left axis tab and the
    // caller's variable then asks for nothing. With -1 or 6 the current tab stays and NewPage is
    // unchanged.
    if (NewPage >= 0 && NewPage < count()) {
        // Without the flag the page change would run TabChanged, which stores the controls of the
        // old FTab. They still hold values from before Ini_Store and would overwrite the settings
        // just fetched.
        FSwitching = true;
        setCurrentIndex(NewPage);
        FSwitching = false;
        NewPage = -1;
    }
    FTab = currentIndex();
    FillTab(FTab);
}

bool TCfgView::Leave()
{
    if (!StoreTab(currentIndex())) return false;
    if (OnBusy) OnBusy();
    try {
        FDataBase.Ini_Update();
        // A callback that throws is reported like a failed update and also gives false, although
        // Ini_Update has already run by then.
        if (OnApplied) OnApplied();
    } catch (const EQir& e) {
        QirDlg.ShowErrMsg(GetExceptionText(e.iException));
        return false;
    } catch (const std::exception& e) {
        QirDlg.ShowErrMsg(e.what());
        return false;
    }
    return true;
}

void TCfgView::Redo()
{
    const int tab = currentIndex();
    if (tab < 0) return;
    // The open editor is closed without storing; otherwise its text could still be committed over
    // the values fetched back below.
    if (tab == cfgCurves) FCurves->AbandonEdit();
    if (OnBusy) OnBusy();
    // Fetches the section of this tab alone, so stored edits of the other tabs are kept.
    FDataBase.Ini_Store(tab);
    FillTab(tab);
}

void TCfgView::AbandonEdit() { FCurves->AbandonEdit(); }

// currentChanged arrives after the page has switched, so Tab is the new page and the one to store
// is known from FTab alone.
void TCfgView::TabChanged(int Tab)
{
    if (FSwitching) return;
    // the tab being left is stored first; a refusal keeps it
    if (!StoreTab(FTab)) {
        // Switching back emits currentChanged again. Unguarded, that call would try to store the
        // same invalid entry a second time. FTab keeps its value, so a refused move from tab 2 to
        // tab 3 ends with both the page and FTab at 2.
        FSwitching = true;
        setCurrentIndex(FTab);
        FSwitching = false;
        // The focus set by RefuseIfInvalid went to a widget on a hidden page, so it is set again
        // now that the page is visible.
        if (FInvalid) FInvalid->setFocus();
        return;
    }
    FTab = Tab;
    FillTab(Tab);
}

// ---- filling and storing ----

void TCfgView::FillTab(int Tab)
{
    TDataBase& db = FDataBase;
    switch (Tab) {
    case cfgGeneral:
        FTitle->setPlainText(CommaLines(db.Cfg_General_TitleGet()).join('\n'));
        FFoot->setPlainText(CommaLines(db.Cfg_General_FootGet()).join('\n'));
        FShowQirName->setEnabled(db.ViewExt == tvxNONE);
        FShowQirName->setChecked(db.Cfg_General_ShowQirnameGet());
        FShowStart->setChecked(db.Cfg_General_ShowStarttimeGet());
        for (int i = 0; i < 4; ++i) {
            const TQisSettingsFont f = db.Cfg_General_FontGet(i);
            FFontName[i]->setCurrentText(Q(f.Name.Value));
            FFontSize[i]->SetIntValue(f.Size.Value);
            const int style = f.Style.Value;
            // A style outside 0 to 3 is shown as normal, and the next StoreTab then writes 0 in
            // its place.
            FFontStyle[i]->setCurrentIndex(style >= 0 && style <= 3 ? style : 0);
        }
        break;
    case cfgCurves:
        FCurves->Model()->RefreshAll();
        break;
    case cfgAxisBottom:
    case cfgAxisLeft:
    case cfgAxisRight: {
        const int a = Tab - cfgAxisBottom;
        TAxisControls& c = FAxis[a];
        c.Name->setText(Q(db.Cfg_Axis_NameGet(a)));
        c.Auto->setChecked(db.Cfg_Axis_AutoGet(a));
        // Needed when setChecked changes nothing: toggled is silent then, and the range fields
        // would keep their previous enabled state.
        AutoClicked(a);
        c.Min->SetFloatValue(db.Cfg_Axis_MinGet(a));
        c.Max->SetFloatValue(db.Cfg_Axis_MaxGet(a));
        c.Inc->SetFloatValue(db.Cfg_Axis_IncGet(a));
        const std::string fmt = db.Cfg_Axis_FormatGet(a);
        // The value axes stop here, since XType and the two other format boxes are null for them.
        if (a != 0) {
            SetBoxText(c.Format, fmt);
            break;
        }
        int type = db.Cfg_Axis_XTypeGet();
        if (type < 0 || type > 2) type = 0;
        c.XType->setCurrentIndex(type);
        ShowXTypeControls(type);
        // The one format setting changes its meaning with the type. For type 1 it is an index
        // written as text: "3" selects "0+00:00:00", while "8" or "dd.mm" selects entry 0. For
        // types 2 and 0 it is the format text itself. The two hidden boxes are not touched and
        // keep what they showed before.
        if (type == 1) {
            // the stored style number; anything else shows the first entry
            int style = 0;
            if (!TryTextToInt(fmt, style) || style < 0 || style >= cRelFormatCount) style = 0;
            c.RelFormat->setCurrentIndex(style);
        } else if (type == 2) {
            c.DateFormat->setCurrentText(Q(fmt));
        } else {
            c.Format->setCurrentText(Q(fmt));
        }
        break;
    }
    case cfgCursors: {
        for (int i = 0; i < 4; ++i) SetBoxText(FCursorFormat[i], db.Cfg_Cursor_FormatGet(i));
        for (int c = 0; c < 2; ++c) {
            // Settings out of range are pulled to the nearest bound, so an axis of 2 shows as
            // right and a width of 12 as index 9.
            FCursorAxis[c]->setCurrentIndex(std::clamp(db.Cfg_Cursor_AxisGet(c), 0, 1));
            FCursorWidth[c]->setCurrentIndex(std::clamp(db.Cfg_Cursor_WidthGet(c), 0, 9));
        }
        // The cursors' X formats, slots 0 and 2, are open for editing just while the time axis
        // counts in seconds. The type read here is up to date, because a switch from the time axis
        // tab has stored it before this tab is filled.
        const bool seconds = db.Cfg_Axis_XTypeGet() == 0;
        FCursorFormat[0]->setEnabled(seconds);
        FCursorFormat[2]->setEnabled(seconds);
        break;
    }
    default:
        break;
    }
}

bool TCfgView::StoreTab(int Tab)
{
    TDataBase& db = FDataBase;
    FInvalid = nullptr;
    // Values go into the settings one after the other and are not taken back. If Max is refused,
    // the name, the automatic flag and Min are already stored; the chart is unaffected because
    // Leave stops before Ini_Update.
    switch (Tab) {
    case cfgGeneral:
        db.Cfg_General_TitleSet(LinesToComma(FTitle));
        db.Cfg_General_FootSet(LinesToComma(FFoot));
        db.Cfg_General_ShowQirnameSet(FShowQirName->isChecked());
        db.Cfg_General_ShowStarttimeSet(FShowStart->isChecked());
        for (int i = 0; i < 4; ++i) {
            // Reads the current font first and changes three fields, so whatever else the
            // structure holds goes back as it was.
            TQisSettingsFont f = db.Cfg_General_FontGet(i);
            f.Name.Value = S(FFontName[i]->currentText());
            f.Size.Value = FFontSize[i]->IntValue();
            f.Style.Value = std::max(0, FFontStyle[i]->currentIndex());
            db.Cfg_General_FontSet(i, f);
        }
        break;
    case cfgCurves:
        // Finished cell edits are already in the settings, because the model writes them at once.
        // What is left is an editor still open.
        FCurves->EndEdit();
        break;
    case cfgAxisBottom:
    case cfgAxisLeft:
    case cfgAxisRight: {
        const int a = Tab - cfgAxisBottom;
        TAxisControls& c = FAxis[a];
        db.Cfg_Axis_NameSet(a, S(c.Name->text()));
        db.Cfg_Axis_AutoSet(a, c.Auto->isChecked());
        // the range only counts while the axis does not scale itself
        if (!c.Auto->isChecked()) {
            if (RefuseIfInvalid(c.Min)) return false;
            db.Cfg_Axis_MinSet(a, c.Min->FloatValue());
            if (RefuseIfInvalid(c.Max)) return false;
            db.Cfg_Axis_MaxSet(a, c.Max->FloatValue());
        }
        if (RefuseIfInvalid(c.Inc)) return false;
        db.Cfg_Axis_IncSet(a, c.Inc->FloatValue());
        if (a != 0) {
            db.Cfg_Axis_FormatSet(a, S(c.Format->currentText()));
            break;
        }
        const int type = std::max(0, c.XType->currentIndex());
        db.Cfg_Axis_XTypeSet(type);
        // Writes the format in the form FillTab expects for this type: with type 1 and "000:00"
        // selected the text is "5", with the other types it is the format itself. Type and format
        // therefore have to be stored together.
        if (type == 1) db.Cfg_Axis_FormatSet(0, std::to_string(std::max(0, c.RelFormat->currentIndex())));
        else if (type == 2) db.Cfg_Axis_FormatSet(0, S(c.DateFormat->currentText()));
        else db.Cfg_Axis_FormatSet(0, S(c.Format->currentText()));
        break;
    }
    case cfgCursors:
        for (int i = 0; i < 4; ++i) db.Cfg_Cursor_FormatSet(i, S(FCursorFormat[i]->currentText()));
        for (int c = 0; c < 2; ++c) {
            db.Cfg_Cursor_AxisSet(c, std::max(0, FCursorAxis[c]->currentIndex()));
            db.Cfg_Cursor_WidthSet(c, std::max(0, FCursorWidth[c]->currentIndex()));
        }
        break;
    default:
        break;
    }
    return true;
}

// ---- axis controls ----

void TCfgView::AutoClicked(int Axis)
{
    TAxisControls& c = FAxis[Axis];
    // True when the range is entered by hand. The increment and its picker are left out, so they
    // stay usable with automatic scaling, and StoreTab checks the increment in both cases.
    const bool on = !c.Auto->isChecked();
    c.Min->setEnabled(on);
    c.Max->setEnabled(on);
    if (Axis == 0)
        for (QPushButton* b : {c.MinPick, c.MaxPick, c.Help}) b->setEnabled(on);
}

// Switches visibility without touching contents or enabled states, which belong to FillTab and
// AutoClicked. Type 2, for example, shows the pickers, the help button and DateFormat and hides
// RelFormat and Format. After a change of type by the user, the box that appears holds whatever it
// held last, as nothing refills it here.
void TCfgView::ShowXTypeControls(int Type)
{
    TAxisControls& c = FAxis[0];
    const bool time = Type == 1 || Type == 2;
    for (QPushButton* b : {c.MinPick, c.MaxPick, c.IncPick, c.Help}) b->setVisible(time);
    c.RelFormat->setVisible(Type == 1);
    c.DateFormat->setVisible(Type == 2);
    c.Format->setVisible(Type == 0);
}

void TCfgView::PickTime(TValidateEdit* Edit)
{
    // the entry holds seconds after the file's start for both pickers
    const QPoint below = Edit->mapToGlobal(QPoint(0, Edit->height()));
    double t = Edit->FloatValue();
    // With the date axis, type 2, the dialog also gets the file's start as a base; the other types
    // use the plain time dialog. A result other than 1 leaves the entry as it was.
    const int r = FAxis[0].XType->currentIndex() == 2 ? ShowDateInput(below, Date2000 + FDataBase.StartTime(), t)
                                                      : ShowTimeInput(below, t);
    if (r == 1) Edit->SetFloatValue(t);
}

void TCfgView::PickInterval()
{
    TValidateEdit* e = FAxis[0].Inc;
    double t = e->FloatValue();
    if (ShowIntervalInput(e->mapToGlobal(QPoint(0, e->height())), t) == 1) e->SetFloatValue(t);
}

void TCfgView::ShowXHelp()
{
    QirDlg.ShowMsg(rsCfgHelpHint.Text() + "\n" + rsCfgHelpLine1.Text() + "\n" + rsCfgHelpLine2.Text(),
                   mtInformation);
}
