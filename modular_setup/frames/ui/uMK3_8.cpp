/*
 * Builds the controls for four analog channels and moves their settings between those controls and
 * a TK3_8Fields record. When a module is read, GetAddresses prepares the data list, and ShowData
 * decodes it into FRead and fills the page. When it is written, ValidateSaveData decides first,
 * then GetWriteData collects the controls through Fields() and encodes them into the same list.
 * Fields() starts from a copy of FRead, so whatever no control holds goes back as it was read. Min
 * and Max are judged against the decimal point of their own channel, so a change there has to
 * check both again.
 */
#include "modular_setup/frames/ui/uMK3_8.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/uSensorFrameData.h"

namespace modsetup {

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
} // namespace

TMK3_8::TMK3_8(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TFloatFramePage(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                      cK3_8Rates)
{
    setObjectName("TMK3_8");
    Rec.CBoxRate->setMaxVisibleItems(14);

    GrBoxADC = Named(new QGroupBox(Body), "GrBoxADC");
    auto* g = new QGridLayout(GrBoxADC);
    LGrBoxADC = Named(new QLabel(U("ADC"), GrBoxADC), "LGrBoxADC");
    LAktiv = Named(new QLabel(U("Aktiv"), GrBoxADC), "LAktiv");
    LEingang = Named(new QLabel(U("Eingang"), GrBoxADC), "LEingang");
    LVerst = Named(new QLabel(U("Verstärkung"), GrBoxADC), "LVerst");
    LChannelName = Named(new QLabel(U("Name"), GrBoxADC), "LChannelName");
    LChannelUnit = Named(new QLabel(U("Einheit"), GrBoxADC), "LChannelUnit");
    LChannelMin = Named(new QLabel(U("Minimum"), GrBoxADC), "LChannelMin");
    LChannelMax = Named(new QLabel(U("Maximum"), GrBoxADC), "LChannelMax");
    LChannelDP = Named(new QLabel(U("Dezimalpunkt"), GrBoxADC), "LChannelDP");
    Label1 = Named(new QLabel(U("Nullpunkt"), GrBoxADC), "Label1");
    Label2 = Named(new QLabel(U("Verstärkung"), GrBoxADC), "Label2");
    g->addWidget(LGrBoxADC, 0, 0);
    // Row 0 holds the group caption, so the labels start at row 1. Their order must match the
    // cells array in the channel loop below, because both are placed by counting rows.
    int r = 1;
    for (QLabel* l : {LAktiv, LEingang, LVerst, LChannelName, LChannelUnit, LChannelMin, LChannelMax, LChannelDP, Label1,
                      Label2})
        g->addWidget(l, r++, 0);
    for (int c = 0; c < cK3_8Channels; ++c) {
        const QString n = QString::number(c + 1);
        TColumn& col = Columns[size_t(c)];
        col.CBoxCh = Named(new QCheckBox(n + U(". Kanal"), GrBoxADC), "CBoxCh" + n);
        col.CBoxIN = Named(new QComboBox(GrBoxADC), "CBoxIN" + n);
        for (const char* s : {"1", "2", "3", "4"}) col.CBoxIN->addItem(U(s));
        col.CBoxG = Named(new QComboBox(GrBoxADC), "CBoxG" + n);
        for (const char* s : cK3_8Gains) col.CBoxG->addItem(U(s));
        col.EdName = PageEdit(GrBoxADC, "EdName" + n, vmString, 4);
        col.EdUnit = PageEdit(GrBoxADC, "EdUnit" + n, vmString, 4);
        UseNameKeyFilter(col.EdName);
        UseNameKeyFilter(col.EdUnit);
        col.EdMin = PageEdit(GrBoxADC, "EdMin" + n, vmFloat, cLimitLen);
        col.EdMax = PageEdit(GrBoxADC, "EdMax" + n, vmFloat, cLimitLen);
        col.CBoxDP = Named(new QComboBox(GrBoxADC), "CBoxDP" + n);
        for (const char* s : cDPItems) col.CBoxDP->addItem(U(s));
        col.EdZero = PageEdit(GrBoxADC, "EdZero" + n, vmFloat, cShortCalibLen);
        col.EdSens = PageEdit(GrBoxADC, "EdSens" + n, vmFloat, cShortCalibLen);
        QWidget* cells[] = {col.CBoxCh, col.CBoxIN, col.CBoxG, col.EdName, col.EdUnit,
                            col.EdMin,  col.EdMax,  col.CBoxDP, col.EdZero, col.EdSens};
        r = 1;
        for (QWidget* w : cells) g->addWidget(w, r++, c + 1);
        // All four number fields share one check, and ValidInput finds the channel from the
        // sender. Only the limits are also checked on each keystroke.
        for (TValidateEdit* e : {col.EdMin, col.EdMax, col.EdZero, col.EdSens})
            e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& x, bool& v) { ValidInput(s, t, x, v); };
        for (TValidateEdit* e : {col.EdMin, col.EdMax})
            connect(e, &QLineEdit::textChanged, this, [this, e] { CheckEditChange(e); });
        // c is captured by value, so each list keeps its own channel. The entries are already in
        // by now, so filling the list does not call the slot.
        connect(col.CBoxDP, &QComboBox::currentIndexChanged, this, [this, c] { CBoxDP4Change(c); });
    }
    // Column 0 holds the labels and 1 to 4 the channels; the empty column 5 takes the spare width
    // and keeps the others together.
    g->setColumnStretch(cK3_8Channels + 1, 1);

    auto* grid = new QGridLayout(Body);
    grid->addWidget(Rec.GrBoxMeas, 0, 0);
    grid->addWidget(Rec.GrBoxTest, 0, 1);
    grid->addWidget(Rec.GrBoxRecord, 1, 0);
    grid->addWidget(Rec.GrBoxFull, 1, 1);
    grid->addWidget(GrBoxADC, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    // Until ShowData runs the page shows the defaults. They go to the controls only; FRead is left
    // alone.
    TK3_8Fields d;
    K3_8Defaults(d);
    ShowFields(d);
}

// Finds the channel by comparing pointers. Name and unit fields, like any foreign field, give -1,
// so callers must test the result before they use it as an index.
int TMK3_8::ChannelOf(const TValidateEdit* E) const
{
    for (int c = 0; c < cK3_8Channels; ++c) {
        const TColumn& col = Columns[size_t(c)];
        if (E == col.EdMin || E == col.EdMax || E == col.EdZero || E == col.EdSens) return c;
    }
    return -1;
}

// Can only turn a valid verdict into an invalid one: a text already refused stays refused, and
// fields outside the columns are left alone. Zero point and gain factor need only convert to a
// float, while Min and Max must also fit the selected decimal point.
void TMK3_8::ValidInput(TValidateEdit* Sender, std::string& Text, bool&, bool& Valid)
{
    const int c = ChannelOf(Sender);
    if (c < 0 || !Valid) return;
    const TColumn& col = Columns[size_t(c)];
    if (Sender == col.EdZero || Sender == col.EdSens) {
        float f = 0;
        Valid = CalibFromText(Text, f);
        return;
    }
    double v = 0;
    Valid = TryTextToFloat(Text, v) && ValidLimit(v, col.CBoxDP->currentIndex());
}

// Reads the decimal point at the moment of the call, so it has to run after the list has its new
// entry.
void TMK3_8::CheckEditChange(TValidateEdit* E)
{
    const int c = ChannelOf(E);
    if (c >= 0) CheckWithHint(E, LimitHint(Columns[size_t(c)].CBoxDP->currentIndex()));
}

void TMK3_8::CBoxDP4Change(int c)
{
    TColumn& col = Columns[size_t(c)];
    CheckEditChange(col.EdMin);
    CheckEditChange(col.EdMax);
    // An empty hint stands for an accepted limit, so both checks above must have run before the
    // list gets its own verdict.
    ShowVerdict(col.CBoxDP, col.EdMin->toolTip().isEmpty() && col.EdMax->toolTip().isEmpty());
}

void TMK3_8::ShowFields(const TK3_8Fields& F)
{
    for (int c = 0; c < cK3_8Channels; ++c) {
        const auto& ch = F.Channels[size_t(c)];
        TColumn& col = Columns[size_t(c)];
        col.CBoxCh->setChecked(ch.Active);
        col.CBoxIN->setCurrentIndex(ch.Input);
        col.CBoxG->setCurrentIndex(ch.Gain);
        col.EdName->setText(Q32(ch.Limits.Name));
        col.EdUnit->setText(Q32(ch.Limits.Unit));
        {
            // With the signal on, the new decimal point would be judged against the limits of the
            // previous contents. It goes in silently before Min and Max, and CBoxDP4Change below
            // makes up for the missed call.
            const QSignalBlocker b(col.CBoxDP);
            col.CBoxDP->setCurrentIndex(ch.Limits.DP);
            KeepStoredDP(col.CBoxDP, ch.Limits.StoredDP);
        }
        col.EdMin->setText(ValueText(ch.Limits.Min));
        col.EdMax->setText(ValueText(ch.Limits.Max));
        col.EdZero->setText(QString::fromStdString(CalibText(ch.Zero.Value)));
        col.EdSens->setText(QString::fromStdString(CalibText(ch.Sens.Value)));
        CBoxDP4Change(c);
        // These two have no textChanged slot on this page, so their verdict is asked for here.
        col.EdZero->IsValid();
        col.EdSens->IsValid();
    }
}

TK3_8Fields TMK3_8::Fields() const
{
    // The copy brings along what the page does not show; the lines below overwrite only what the
    // controls hold.
    TK3_8Fields f = FRead;
    f.Record = Rec.Settings(FCFG);
    f.MemSize = std::max(0, CBoxMemSize->currentIndex());
    for (int c = 0; c < cK3_8Channels; ++c) {
        auto& ch = f.Channels[size_t(c)];
        const TColumn& col = Columns[size_t(c)];
        ch.Active = col.CBoxCh->isChecked();
        // Without a selected entry, input and gain are -1 here; DP below is raised to 0 instead.
        ch.Input = col.CBoxIN->currentIndex();
        ch.Gain = col.CBoxG->currentIndex();
        ch.Limits.Name = EditCodePoints(col.EdName);
        ch.Limits.Unit = EditCodePoints(col.EdUnit);
        ch.Limits.DP = std::max(0, col.CBoxDP->currentIndex());
        ch.Limits.StoredDP = StoredDPOf(col.CBoxDP);
        EditValue(col.EdMin, ch.Limits.Min);
        EditValue(col.EdMax, ch.Limits.Max);
        // Only Value is replaced, the rest of Zero and Sens stays as read. The result is ignored
        // because ValidateSaveData refuses texts that do not convert.
        CalibFromText(col.EdZero->text().trimmed().toStdString(), ch.Zero.Value);
        CalibFromText(col.EdSens->text().trimmed().toStdString(), ch.Sens.Value);
    }
    return f;
}

void TMK3_8::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    // The defaults are laid over the values read, so a field that K3_8Defaults does not set keeps
    // its value from the module.
    TK3_8Fields d = FRead;
    K3_8Defaults(d);
    Rec.Defaults(cK3_8RateFallback, d.Record.Interval);
    ShowFields(d);
}

void TMK3_8::GetAddresses()
{
    TBaseFrame::GetAddresses();
    K3_8Addresses(FModuleDataList);
}

void TMK3_8::ShowData()
{
    // Must come first: both calls below take their values from FRead, and Fields() builds on it
    // later.
    FRead = DecodeK3_8(FModuleDataList);
    ShowHeadAndRecord(FRead.Record, FRead.MemSize, cK3_8RateFallback);
    ShowFields(FRead);
}

void TMK3_8::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ApplyModes({GrBoxADC});
    Rec.GrBoxTest->hide(); // carries the ramp bit as read in every mode
}

// Stops at the first failure and puts the focus on the field concerned: rate divider, then limits,
// then calibration.
bool TMK3_8::ValidateSaveData()
{
    if (!Rec.DividerValid()) {
        Rec.RecRate->setFocus();
        return false;
    }
    const auto& k = Columns;
    if (!FocusFirstInvalid({k[0].EdMin, k[0].EdMax, k[1].EdMin, k[1].EdMax, k[2].EdMin, k[2].EdMax, k[3].EdMin,
                            k[3].EdMax}))
        return false;
    // Zero points and gain factors must hold numbers a single can carry.
    if (!FocusFirstInvalid({k[0].EdZero, k[0].EdSens, k[1].EdZero, k[1].EdSens, k[2].EdZero, k[2].EdSens, k[3].EdZero,
                            k[3].EdSens}))
        return false;
    // A result other than zero from CheckK3_8 means refusal. The base class is asked only once
    // everything on this page has passed.
    return !CheckK3_8(Fields()) && TBaseFrame::ValidateSaveData();
}

void TMK3_8::GetWriteData()
{
    TBaseFrame::GetWriteData();
    TK3_8Fields f = Fields();
    // The name and unit fields are refilled from f after encoding, so the page shows the texts as
    // the record holds them then, without blanks at the ends.
    EncodeK3_8(f, Internal(), FModuleDataList);
    for (int c = 0; c < cK3_8Channels; ++c) {
        Columns[size_t(c)].EdName->setText(Q32(f.Channels[size_t(c)].Limits.Name).trimmed());
        Columns[size_t(c)].EdUnit->setText(Q32(f.Channels[size_t(c)].Limits.Unit).trimmed());
    }
}

void TMK3_8::LoadLanguageRes()
{
    TFloatFramePage::LoadLanguageRes();
    LChannelName->setText(ResText(rsCapName));
    LChannelUnit->setText(ResText(rsCapUnit));
    LChannelMin->setText(ResText(rsCapMin));
    LChannelMax->setText(ResText(rsCapMax));
    LChannelDP->setText(ResText(rsCapDP));
}

// The page adds no rows of its own; its translated captions come from the shared frame table.
std::span<const language1v1::TLanguageRes> MK3_8Texts() { return FrameCaptionTexts(); }

} // namespace modsetup
