/*
 * Shows how long memory, battery and card will last for recording data handed in by Execute.
 * Execute stores the data and calls Show, which refills the capacity choice if needed, sets FCalc
 * and brings the window up. FormActivate uses up that flag, so each Execute leads to one
 * calculation, and choosing another capacity calculates again from the stored data.
 */
#include "setup/common/ui/uForecast.h"
#include "setup/common/ui/uSetupWidgets.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QVBoxLayout>

#include "foundation/ui/uScreenPlace.h"
#include "setup/common/ui/uSetupHelperTexts.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}

TfrmForecast::TfrmForecast(TForecastVariant Variant, QWidget* MainForm)
    : QWidget(MainForm, Qt::Tool | Qt::WindowStaysOnTopHint),
      FVariant(Variant),
      FCapacity(Variant == TForecastVariant::QirPe   ? qirpe::BuiltInCapacities()
                : Variant == TForecastVariant::QirTa ? qirta::BuiltInCapacities()
                                                     : qirwe::BuiltInCapacities(),
                Variant == TForecastVariant::QirWe),
      FMainForm(MainForm)
{
    setObjectName("frmForecast");
    setMinimumSize(320, 300);
    auto* top = new QWidget(this);
    auto* grid = new QGridLayout(top);
    Label3 = new QLabel(top);
    ComboBox1 = setupui::Named<QComboBox>(top, "ComboBox1");
    Label1 = new QLabel(top);
    Label2 = setupui::Named<QLabel>(top, "Label2");
    Label4 = new QLabel(top);
    Label5 = setupui::Named<QLabel>(top, "Label5");
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(Label5, 2, 1);
    // These two labels stay null in the other variants, so code shared by all variants has to test
    // Label6 first.
    if (FVariant == TForecastVariant::QirTa) {
        Label6 = new QLabel(top);
        Label7 = setupui::Named<QLabel>(top, "Label7");
        grid->addWidget(Label6, 3, 0);
        grid->addWidget(Label7, 3, 1);
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(top);
    v->addWidget(Memo1, 1);
    // The activated signal comes from a user's choice only, so filling the list in Show does not
    // start a calculation.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ShowForecast(); });
    LoadLanguageRes();
    FCapacity.Invalidate();
}

void TfrmForecast::LoadLanguageRes()
{
    setWindowTitle(Q(rsForecastCaption));
    const bool we = FVariant == TForecastVariant::QirWe;
    Label1->setText(Q(we ? rsForecastMemoryWe : FVariant == TForecastVariant::QirTa ? rsForecastMemoryTa : rsForecastMemoryPe));
    Label3->setText(Q(rsForecastCapacity));
    Label4->setText(Q(we ? rsForecastBatteryWe : rsForecastBattery));
    if (Label6) Label6->setText(Q(rsForecastCard));
    // Leaves plain line feeds as the line ends of the note.
    Memo1->setPlainText(Q(we ? rsForecastNoteWe : rsForecastNote).remove('\r'));
}

// ShowForecast picks its data by FVariant, so the caller must use the overload that matches the
// variant given to the constructor.
void TfrmForecast::Execute(const qirpe::TForecastData& Data, uint16_t Accu)
{
    FPe = Data;
    Show(Accu);
}

void TfrmForecast::Execute(const qirta::TForecastData& Data, uint16_t Accu)
{
    FTa = Data;
    if (Label6) {
        // Without a card the two labels are greyed, but the card forecast is still written.
        Label6->setEnabled(Data.bCARD);
        Label7->setEnabled(Data.bCARD);
    }
    Show(Accu);
}

void TfrmForecast::Execute(const qirwe::TForecastData& Data, uint16_t Accu)
{
    FWe = Data;
    Show(Accu);
}

void TfrmForecast::Show(uint16_t Accu)
{
    // When the list need not be rebuilt, the combo box is left alone and the user's chosen
    // capacity survives a further Execute.
    if (FCapacity.Execute(Accu)) {
        ComboBox1->clear();
        for (uint16_t c : FCapacity.Items()) ComboBox1->addItem(QString::number(c) + " mAh");
        ComboBox1->setCurrentIndex(0);
    }
    // Must be set before show and activateWindow, because the activation event may already call
    // FormActivate.
    FCalc = true;
    // A window that is already open keeps the place the user gave it.
    if (!isVisible() && FMainForm) {
        adjustSize();
        PlaceOver(this, FMainForm);
    }
    show();
    raise();
    activateWindow();
    // The activation may not come (already active, or no window manager).
    FormActivate();
}

bool TfrmForecast::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TfrmForecast::closeEvent(QCloseEvent* e)
{
    FCapacity.Invalidate();
    QWidget::closeEvent(e);
}

void TfrmForecast::FormActivate()
{
    // Whichever call comes first, from the event or from Show, does the work; later activations
    // find the flag cleared and change nothing.
    if (!FCalc) return;
    FCalc = false;
    ShowForecast();
}

void TfrmForecast::ShowForecast()
{
    // The combo box is filled in the order of FCapacity.Items(), so its index serves directly as
    // the index into the capacity list.
    const double Charge = FCapacity.Charge(ComboBox1->currentIndex());
    if (FVariant == TForecastVariant::QirPe) {
        Label2->setText(Q(forecast::FormatForecast(qirpe::GetForecastMemory(FPe))));
        Label5->setText(Q(forecast::FormatForecast(qirpe::GetForecastBattery(FPe, Charge))));
    } else if (FVariant == TForecastVariant::QirWe) {
        Label2->setText(Q(forecast::FormatForecast(qirwe::GetForecastMemory(FWe))));
        Label5->setText(Q(forecast::FormatForecast(qirwe::GetForecastBattery(FWe, Charge))));
    } else {
        Label2->setText(Q(forecast::FormatForecast(qirta::GetForecastMemory(FTa))));
        Label5->setText(Q(forecast::FormatForecast(qirta::GetForecastBattery(FTa, Charge))));
        Label7->setText(Q(forecast::FormatForecast(qirta::GetForecastCard(FTa))));
    }
}
