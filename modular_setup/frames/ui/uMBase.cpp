/*
 * Builds the base module's page and keeps it in step with FModuleDataList: ShowData decodes the
 * list into the widgets, and GetWriteData collects the widgets into TMBaseEntries and encodes them
 * back. ShowData also stores what the widgets cannot hold, namely the whole backlight value, the
 * password and the distance between module and PC clock. From that distance Timer1 redraws both
 * times without reading the module again. ValidInput judges the number edits, and ValidateSaveData
 * has to accept them before GetWriteData converts their texts. DisableInternalItems chooses which
 * controls the access mode leaves usable.
 */
#include "modular_setup/frames/ui/uMBase.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const std::u32string& s) { return QString::fromStdU32String(s); }

template <class T>
T* Named(QWidget* Parent, const char* Name, const QString& Text = {})
{
    T* w;
    // The choice is made at compile time because the branch not taken would not compile for some
    // types. QLabel or QCheckBox get their text in the constructor; QSlider and QSpinBox have no
    // such constructor, so Text is ignored for them.
    if constexpr (std::is_constructible_v<T, QString, QWidget*>) w = new T(Text, Parent);
    else w = new T(Parent);
    w->setObjectName(Name);
    return w;
}

// MaxLen limits the digits typed, not the value; the value range is left to ValidInput. The width
// leaves room for two more digits, so a limit of 3 gives a field at most five zeros wide.
TValidateEdit* Unsigned(QWidget* Parent, const char* Name, int MaxLen)
{
    auto* e = Named<TValidateEdit>(Parent, Name);
    e->SetMode(vmUnsigned);
    e->setMaxLength(MaxLen);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(MaxLen + 2, '0')));
    return e;
}

// The empty style sheet removes the red again, so the label returns to the colour of its
// surroundings.
void SetRed(QLabel* l, bool Red) { l->setStyleSheet(Red ? "color: red;" : ""); }
} // namespace

// The first text of each pair repeats a caption set in the constructor, down to padding spaces and
// line breaks, so both places must be changed together. Some pairs share one sentence around an
// edit: "Alle" [10] "Sekunden auffrischen" becomes "Refresh every" [10] "seconds".
std::span<const language1v1::TLanguageRes> MBaseTexts()
{
    // Static, because the returned span only refers to the rows; they have to outlive the call.
    static const TDesignTexts texts{
        {"Autostart", "Autostart"},
        {"Record beim Einschalten automatisch starten", "Start the record automatically at power-on"},
        {"Abbruch m\u00f6glich", "Abort possible"},
        {"Jederzeit", "At any time"},
        {"Nur w\u00e4hrend Countdown", "Only during the countdown"},
        {"Countdown", "Countdown"},
        {"sek.", "sec."},
        {"Anzeige", "Display"},
        {"Hintergrundbeleuchtung", "Backlight"},
        {"Kontrast", "Contrast"},
        {"Niedrig         Mittel             Hoch", "Low            Medium             High"},
        {"Helligkeit", "Brightness"},
        {"Dunkel         Mittel               Hell", "Dark           Medium             Bright"},
        {"Pulsmessung mit Polar funktioniert bei\neingeschalteter Hintergrundbeleuchtung\nnicht!",
         "Pulse measurement with Polar does not\nwork while the backlight\nis on!"},
        {"Anzeige der Speicherkapazit\u00e4t  w\u00e4hrend eines Record", "Memory capacity shown during a record"},
        {"Freie Speicherseiten in %", "Free memory pages in %"},
        {"Anzahl freie Speicherseiten", "Number of free memory pages"},
        {"Aktuelle Seite", "Current page"},
        {"des Moduls Nr.", "of module no."},
        {"Alle", "Refresh every"},
        {"Sekunden auffrischen", "seconds"},
        {"Uhr", "Clock"},
        {"QIR Uhr mit PC Uhr synchronisieren", "Synchronise the QIR clock with the PC clock"},
        {"mit Zeitverschiebung von", "with a time shift of"},
        {"Stunden", "hours"},
        {"Aktuelle PC Zeit", "Current PC time"},
        {"QIR Zeit", "QIR time"},
        {"Identifikation", "Identification"},
        {"QIR Name (max. 16 Zeichen)", "QIR name (max. 16 characters)"},
        {"Seriennummer     Rev.", "Serial number     Rev."},
        {"letzte Zeichen im\nDateinamen", "last characters of\nthe file name"},
        {"Record Daten passwortgesch\u00fctzt", "Record data protected by password"},
    };
    return texts.Rows();
}

TMBase::TMBase(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode)
{
    setObjectName("TMBase");
    auto* grid = new QGridLayout(Body);

    GrBoxAutostart = Named<QGroupBox>(Body, "GrBoxAutostart", "Autostart");
    {
        auto* l = new QVBoxLayout(GrBoxAutostart);
        ChkBoxAuto = Named<QCheckBox>(GrBoxAutostart, "ChkBoxAuto", "Record beim Einschalten automatisch starten");
        l->addWidget(ChkBoxAuto);
        GrBoxCntDown = Named<QGroupBox>(GrBoxAutostart, "GrBoxCntDown", QString::fromUtf8("Abbruch möglich"));
        auto* c = new QGridLayout(GrBoxCntDown);
        // Radio buttons with the same parent exclude each other. The two abort choices and the
        // three memory displays therefore need their own group boxes as parents, or checking one
        // would clear a button of the other set.
        RBtnBreakRec = Named<QRadioButton>(GrBoxCntDown, "RBtnBreakRec", "Jederzeit");
        RBtnCntdown = Named<QRadioButton>(GrBoxCntDown, "RBtnCntdown", QString::fromUtf8("Nur während Countdown"));
        LCountdown = Named<QLabel>(GrBoxCntDown, "LCountdown", "Countdown");
        // Three digits are enough for the byte range that ValidInput enforces on this edit, but
        // they also allow 999, which only ValidInput can refuse.
        Countdown = Unsigned(GrBoxCntDown, "Countdown", 3);
        Countdown->setText("10");
        LSek = Named<QLabel>(GrBoxCntDown, "LSek", "sek.");
        c->addWidget(RBtnBreakRec, 0, 0, 1, 3);
        c->addWidget(RBtnCntdown, 1, 0, 1, 3);
        c->addWidget(LCountdown, 2, 0);
        c->addWidget(Countdown, 2, 1);
        c->addWidget(LSek, 2, 2);
        l->addWidget(GrBoxCntDown);
    }
    GrBoxLCD = Named<QGroupBox>(Body, "GrBoxLCD", "Anzeige");
    {
        auto* l = new QGridLayout(GrBoxLCD);
        CBoxBacklight = Named<QCheckBox>(GrBoxLCD, "CBoxBacklight", "Hintergrundbeleuchtung");
        OvcContrast = Named<QSlider>(GrBoxLCD, "OvcContrast");
        OvcContrast->setOrientation(Qt::Horizontal);
        // The slider ranges bound what GetWriteData can pass on: contrast 0 to 7, brightness 0 to
        // 63. setValue clamps to the range, so a larger value decoded from the module would show
        // as the maximum.
        OvcContrast->setRange(0, 7);
        OvcContrast->setValue(4);
        OvcBrightness = Named<QSlider>(GrBoxLCD, "OvcBrightness");
        OvcBrightness->setOrientation(Qt::Horizontal);
        OvcBrightness->setRange(0, 63);
        OvcBrightness->setValue(32);
        l->addWidget(CBoxBacklight, 0, 0, 1, 2);
        l->addWidget(new QLabel("Kontrast", GrBoxLCD), 1, 0);
        l->addWidget(OvcContrast, 1, 1);
        l->addWidget(new QLabel("Niedrig         Mittel             Hoch", GrBoxLCD), 2, 1);
        l->addWidget(new QLabel("Helligkeit", GrBoxLCD), 3, 0);
        l->addWidget(OvcBrightness, 3, 1);
        l->addWidget(new QLabel("Dunkel         Mittel               Hell", GrBoxLCD), 4, 1);
        l->addWidget(new QLabel("Pulsmessung mit Polar funktioniert bei\neingeschalteter Hintergrundbeleuchtung\n"
                                "nicht!",
                                GrBoxLCD),
                     5, 0, 1, 2);
    }
    GrBoxRecState = Named<QGroupBox>(Body, "GrBoxRecState",
                                     QString::fromUtf8("Anzeige der Speicherkapazität  während eines Record"));
    {
        auto* l = new QGridLayout(GrBoxRecState);
        RBtnPercentFree = Named<QRadioButton>(GrBoxRecState, "RBtnPercentFree", "Freie Speicherseiten in %");
        RBtnFree = Named<QRadioButton>(GrBoxRecState, "RBtnFree", "Anzahl freie Speicherseiten");
        RBtnPage = Named<QRadioButton>(GrBoxRecState, "RBtnPage", "Aktuelle Seite");
        LPageOfModule = Named<QLabel>(GrBoxRecState, "LPageOfModule", "des Moduls Nr.");
        PageOfModule = Unsigned(GrBoxRecState, "PageOfModule", 3);
        PageOfModule->setText("2");
        UpdateInterv = Unsigned(GrBoxRecState, "UpdateInterv", 3);
        UpdateInterv->setText("10");
        l->addWidget(RBtnPercentFree, 0, 0, 1, 3);
        l->addWidget(RBtnFree, 1, 0, 1, 3);
        l->addWidget(RBtnPage, 2, 0);
        l->addWidget(LPageOfModule, 2, 1);
        l->addWidget(PageOfModule, 2, 2);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Alle", GrBoxRecState));
        row->addWidget(UpdateInterv);
        row->addWidget(new QLabel("Sekunden auffrischen", GrBoxRecState));
        row->addStretch(1);
        l->addLayout(row, 3, 0, 1, 3);
    }
    GrBoxRTC = Named<QGroupBox>(Body, "GrBoxRTC", "Uhr");
    {
        auto* l = new QGridLayout(GrBoxRTC);
        ChkBoxSync = Named<QCheckBox>(GrBoxRTC, "ChkBoxSync", "QIR Uhr mit PC Uhr synchronisieren");
        OvcTimeShift = Named<QSpinBox>(GrBoxRTC, "OvcTimeShift");
        // Whole hours, in both directions, less than a day.
        OvcTimeShift->setRange(-23, 23);
        LDate = Named<QLabel>(GrBoxRTC, "LDate");
        LQirTime = Named<QLabel>(GrBoxRTC, "LQirTime", "QIR Zeit");
        LQirDate = Named<QLabel>(GrBoxRTC, "LQirDate", "?");
        l->addWidget(ChkBoxSync, 0, 0, 1, 3);
        l->addWidget(new QLabel("mit Zeitverschiebung von", GrBoxRTC), 1, 0);
        l->addWidget(OvcTimeShift, 1, 1);
        l->addWidget(new QLabel("Stunden", GrBoxRTC), 1, 2);
        l->addWidget(new QLabel("Aktuelle PC Zeit", GrBoxRTC), 2, 0);
        l->addWidget(LDate, 2, 1, 1, 2);
        l->addWidget(LQirTime, 3, 0);
        l->addWidget(LQirDate, 3, 1, 1, 2);
    }
    GrBoxName = Named<QGroupBox>(Body, "GrBoxName", "Identifikation");
    {
        auto* l = new QGridLayout(GrBoxName);
        EdQir_Name = Named<TValidateEdit>(GrBoxName, "EdQir_Name");
        EdQir_Name->setMaxLength(16);
        UseNameKeyFilter(EdQir_Name);
        EdSN = Unsigned(GrBoxName, "EdSN", 6);
        EdSNLo = Unsigned(GrBoxName, "EdSNLo", 3);
        LSNCustom = Named<QLabel>(GrBoxName, "LSNCustom", "0");
        LSNLoCustom = Named<QLabel>(GrBoxName, "LSNLoCustom", "0");
        EdFile = Named<TValidateEdit>(GrBoxName, "EdFile");
        EdFile->setMaxLength(2);
        EdFile->setMaximumWidth(EdFile->fontMetrics().horizontalAdvance("WWWW"));
        CBoxPwd = Named<QCheckBox>(GrBoxName, "CBoxPwd", QString::fromUtf8("Record Daten passwortgeschützt"));
        l->addWidget(new QLabel("QIR Name (max. 16 Zeichen)", GrBoxName), 0, 0, 1, 4);
        l->addWidget(EdQir_Name, 1, 0, 1, 4);
        l->addWidget(new QLabel("Seriennummer     Rev.", GrBoxName), 2, 0, 1, 4);
        // Edit and label share a grid cell, here and for the revision. DisableInternalItems shows
        // one of each pair and hides the other, so they never appear on top of each other once it
        // has run.
        l->addWidget(EdSN, 3, 0);
        l->addWidget(LSNCustom, 3, 0);
        l->addWidget(EdSNLo, 3, 1);
        l->addWidget(LSNLoCustom, 3, 1);
        l->addWidget(new QLabel("letzte Zeichen im\nDateinamen", GrBoxName), 4, 0);
        l->addWidget(EdFile, 4, 1);
        l->addWidget(CBoxPwd, 5, 0, 1, 4);
    }
    grid->addWidget(GrBoxAutostart, 0, 0);
    grid->addWidget(GrBoxLCD, 0, 1);
    grid->addWidget(GrBoxName, 0, 2);
    grid->addWidget(GrBoxRecState, 1, 0);
    grid->addWidget(GrBoxRTC, 1, 1, 1, 2);
    grid->setRowStretch(2, 1);

    // The base frame's hook is set for the number edits alone; a number edit added to the page
    // needs an entry here to be range-checked by ValidInput.
    for (TValidateEdit* e : {Countdown, PageOfModule, UpdateInterv, EdSN, EdSNLo})
        e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& c, bool& v) { ValidInput(s, t, c, v); };

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Ten ticks per second let the displayed seconds change at most about a tenth late. The timer
    // is not started here, since the clock values it needs are first set by ShowData.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(ChkBoxAuto, &QCheckBox::toggled, this, [this] { EnableCountDown(); });
    // Changing the choice emits toggled twice, once for the button going off and once for the one
    // going on. RBtnPageClick reads the current state instead of the signal's argument, so the
    // order does not matter.
    for (QRadioButton* r : {RBtnPercentFree, RBtnFree, RBtnPage})
        connect(r, &QRadioButton::toggled, this, [this] { RBtnPageClick(); });
}

// Sets the controls only; FModuleDataList changes when GetWriteData runs. Serial number and
// revision identify the device and are not reset.
void TMBase::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    ChkBoxSync->setChecked(false);
    OvcTimeShift->setValue(0);
    ChkBoxAuto->setChecked(false);
    RBtnBreakRec->setChecked(true);
    Countdown->setText("10");
    OvcContrast->setValue(4);
    OvcBrightness->setValue(32);
    CBoxBacklight->setChecked(false);
    RBtnPercentFree->setChecked(true);
    UpdateInterv->setText("10");
    PageOfModule->setText("2");
    EdQir_Name->clear();
    EdFile->clear();
    CBoxPwd->setChecked(false);
    // Called directly because toggled is emitted only on a change: if autostart was already off,
    // setChecked(false) above triggers nothing.
    EnableCountDown();
    RBtnPageClick();
}

// The result of the base check in Valid is replaced here. A text that is no number, or a negative
// one, is refused before the range check, so the cast to unsigned never sees a negative value:
// "-1" makes number false and the && stops there. The serial number has its own range; the other
// four edits must fit a byte.
void TMBase::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TBaseFrame::ValidInput(Sender, Text, Changed, Valid);
    int64_t v = 0;
    const bool number = TryStrToInt(Text, v) && v >= 0;
    if (Sender == EdSN) Valid = number && ValidSerialNumber(uint64_t(v));
    else Valid = number && ValidByteEntry(uint64_t(v));
}

bool TMBase::GetAutostart() { return ChkBoxAuto->isChecked(); }

// Tells the state of the box as the user left it, not whether FModulePW holds a password. The two
// can differ after a click or after the defaults.
bool TMBase::GetPwdStatus() { return CBoxPwd->isChecked(); }

void TMBase::GetAddresses()
{
    TBaseFrame::GetAddresses();
    MBaseAddresses(FModuleDataList);
}

std::string TMBase::GetModuleName()
{
    return NameBytesText();
}

void TMBase::ValidateLoadedData() { TBaseFrame::ValidateLoadedData(); }

void TMBase::ShowData()
{
    TBaseFrame::ShowData();
    // Taken before the data is decoded and the widgets are filled, so that this work does not add
    // to the difference CompareClock finds.
    const TDateTime now = Now();
    LModName->setText(Q(LoadResText(rsLModName)));
    EdModName->setText(Q(GetModuleName()).trimmed());
    const TMBaseFields f = DecodeMBase(FModuleDataList);
    // Edit and label get the number in every mode. GetWriteData reads the edit even while it is
    // hidden, so it must be filled outside internal mode too.
    EdSN->setText(QString::number(f.SerialNumber));
    LSNCustom->setText(QString::number(f.SerialNumber));
    EdSNLo->setText(QString::number(f.Revision));
    LSNLoCustom->setText(QString::number(f.Revision));
    ChkBoxAuto->setChecked(f.Autostart);
    (f.BreakAnyTime ? RBtnBreakRec : RBtnCntdown)->setChecked(true);
    Countdown->setText(QString::number(f.Countdown));
    // The box shows only bit 0, so the whole value is kept for GetWriteData. A value of 5 checks
    // the box, a value of 4 does not, and the upper bits would be lost if only the box were
    // remembered.
    FBackLight = f.BackLight;
    CBoxBacklight->setChecked(f.BackLight & 1);
    OvcContrast->setValue(f.Contrast);
    OvcBrightness->setValue(f.Brightness);
    (f.MemDisplay == mdFreePages ? RBtnFree : f.MemDisplay == mdFreePercent ? RBtnPercentFree : RBtnPage)
        ->setChecked(true);
    UpdateInterv->setText(QString::number(f.UpdateInterval));
    PageOfModule->setText(QString::number(f.PageOfModule));
    EdQir_Name->setText(Q(f.LoggerName));
    FTimeValid = f.TimeValid;
    if (f.TimeValid) {
        // The difference is kept as a distance in days with its direction in FSign. A module clock
        // one hour ahead gives 1/24 and FSign 1, and Timer1Timer then adds it to the PC time.
        const TClockDiff d = CompareClock(f.ModuleTime, now);
        FDiffTime = d.DiffDays;
        FSign = d.ModuleAhead ? 1 : 0;
        SetRed(LQirDate, d.Off);
        SetRed(LQirTime, d.Off);
    } else {
        // Without a valid module time both labels are red. FDiffTime and FSign keep their old
        // contents, which is why Timer1Timer tests FTimeValid first.
        SetRed(LQirDate, true);
        SetRed(LQirTime, true);
        LQirDate->setText("?");
    }
    EdFile->setText(Q(f.FileChars));
    FModulePW = f.Password;
    CBoxPwd->setChecked(!FModulePW.empty());
    // Fills both clocks at once instead of after the first interval. It must follow the setting of
    // FTimeValid, FDiffTime and FSign.
    Timer1Timer();
    Timer1->start();
}

void TMBase::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ShowModuleHead();
    const bool internal = Internal();
    // Outside internal mode the serial number and revision appear as plain labels and the memory
    // display group is locked.
    if (!internal) {
        GrBoxRecState->setEnabled(false);
        EdSN->hide();
        EdSNLo->hide();
        LSNCustom->show();
        LSNLoCustom->show();
    } else {
        EdSN->show();
        EdSNLo->show();
        LSNCustom->hide();
        LSNLoCustom->hide();
    }
    // Normal and internal mode may edit the page, so the default button is enabled and the
    // countdown controls follow the autostart box again. Any other mode has all five groups
    // disabled.
    if (FCustomerCode == TAccessMode::Normal || internal) {
        BtnDefault->setEnabled(true);
        EnableCountDown();
    } else {
        DisableFrame({GrBoxAutostart, GrBoxLCD, GrBoxRecState, GrBoxRTC, GrBoxName});
    }
}

bool TMBase::ValidateSaveData()
{
    std::vector<TValidateEdit*> edits = {EdSN, EdSNLo, Countdown};
    // These two edits lie in the group that is disabled outside internal mode, where the user
    // could not correct them.
    if (Internal()) edits.insert(edits.end(), {UpdateInterv, PageOfModule});
    for (TValidateEdit* e : edits) {
        if (!e->IsValid()) {
            // The serial number edits may be hidden, and a hidden widget cannot take the focus, so
            // the refused edit is shown first.
            e->show();
            e->setFocus();
            return false;
        }
    }
    return TBaseFrame::ValidateSaveData();
}

void TMBase::GetWriteData()
{
    TBaseFrame::GetWriteData();
    TMBaseEntries e;
    // The casts rely on ValidateSaveData having accepted the texts. EdSN and EdSNLo still hold the
    // numbers ShowData put there when the mode hides them.
    e.SerialNumber = static_cast<uint32_t>(EditNumber(EdSN));
    e.Revision = static_cast<uint32_t>(EditNumber(EdSNLo));
    e.SyncClock = ChkBoxSync->isChecked();
    e.TimeShift = OvcTimeShift->value();
    e.Autostart = ChkBoxAuto->isChecked();
    e.BreakAnyTime = RBtnBreakRec->isChecked();
    e.Countdown = static_cast<uint32_t>(EditNumber(Countdown));
    // Two fields that differ only in one letter's case: BackLight is the whole value as read,
    // Backlight the state of the box. Both are needed to change the one bit and keep the others.
    e.BackLight = FBackLight;
    e.Backlight = CBoxBacklight->isChecked();
    e.Contrast = OvcContrast->value();
    e.Brightness = OvcBrightness->value();
    // Reverses the choice in ShowData. The current page is the remaining case, so it also applies
    // when no button is checked.
    e.MemDisplay = RBtnFree->isChecked() ? mdFreePages : RBtnPercentFree->isChecked() ? mdFreePercent : mdCurrentPage;
    e.UpdateInterval = static_cast<uint32_t>(EditNumber(UpdateInterv));
    e.PageOfModule = static_cast<uint32_t>(EditNumber(PageOfModule));
    e.LoggerName = EdQir_Name->text().toStdU32String();
    e.FileChars = EdFile->text().toStdU32String();
    EncodeMBase(e, Internal(), FModuleDataList);
    // The countdown and the name are shown again from e after encoding, so the edits match the
    // entries as EncodeMBase left them.
    Countdown->setText(QString::number(e.Countdown));
    EdQir_Name->setText(Q(e.LoggerName));
}

void TMBase::LoadLanguageRes() { TBaseFrame::LoadLanguageRes(); }

// Disabling the group box alone would grey its children, but enabling it does not revive a child
// that was disabled by itself. Each control therefore gets the state too. The list type is written
// out because the pointers have different types.
void TMBase::EnableCountDown()
{
    const bool on = ChkBoxAuto->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{GrBoxCntDown, RBtnBreakRec, RBtnCntdown, Countdown, LCountdown,
                                                      LSek})
        w->setEnabled(on);
}

// The module number matters only for the current page display. Its text stays while disabled, and
// GetWriteData still passes it on. If the whole group is disabled, enabling the edit here has no
// effect until the group is enabled.
void TMBase::RBtnPageClick()
{
    PageOfModule->setEnabled(RBtnPage->isChecked());
    LPageOfModule->setEnabled(RBtnPage->isChecked());
}

// The module time is computed, not read: with the PC at 12:00:00 and a difference of 90 seconds,
// the label shows 12:01:30 when the module is ahead and 11:58:30 when it is behind. It therefore
// runs at the pace of the PC clock until the next ShowData. In the format, mm is the month and nn
// the minutes.
void TMBase::Timer1Timer()
{
    const TDateTime now = Now();
    LDate->setText(Q(FormatDateTime("yyyy-mm-dd hh:nn:ss", now)));
    if (!FTimeValid) {
        LQirDate->setText("?");
        return;
    }
    LQirDate->setText(Q(FormatDateTime("yyyy-mm-dd hh:nn:ss", FSign == 1 ? now + FDiffTime : now - FDiffTime)));
}

} // namespace modsetup
