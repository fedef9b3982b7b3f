/*
 * Shows a fixed explanatory text in a dialog with a close button. The text is one comma-separated
 * string, which the constructor splits into items and joins with line breaks for the text field.
 */
#include "foundation/ui/uInfoForm.h"

#include "foundation/uNumbers.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TResString rsInfoFormCaption("Messgrössen und Messraten");
TResString rsInfoFormClose("&Schliessen");
// The compiler joins these literals into one string, so the comma ending each but the last is what
// separates the items. Quotes keep an item with spaces together.
const char* const cInfoFormTextGerman =
    "\"Nur Druck speichern:\","
    "\"Die Temperatur wird nur einmal beim Start der Messung gemessen.\","
    "\"Geeignet für kurze Messungen oder bei konstanter Temperatur.\","
    "\"\","
    "\"Druck und Temperatur abwechselnd speichern:\","
    "\"Die Messrate von 20 Messungen pro Sekunde ist dabei nicht möglich.\","
    "\"\","
    "\"Eine Temperaturmessung nach jeweils n Druckmessungen:\","
    "\"Jede Temperaturmessung hinterlässt eine Lücke von einem Messwert in der Druckaufzeichnung.\"";
TResString rsInfoFormText(cInfoFormTextGerman);

QStringList CommaTextToLines(const QString& s)
{
    QStringList out;
    for (const std::string& item : CommaTextToList(s.toStdString())) out << QString::fromStdString(item);
    return out;
}

// The texts are read once here, so a form already built keeps its wording if the resource strings
// change later. The child widgets belong to the form and go with it.
TInfoForm::TInfoForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(rsInfoFormCaption));
    MRateInfo = new QPlainTextEdit(this);
    MRateInfo->setObjectName("MRateInfo");
    MRateInfo->setEnabled(false);
    MRateInfo->setPlainText(CommaTextToLines(QString::fromStdString(rsInfoFormText)).join('\n'));
    Button1 = new QPushButton(QString::fromStdString(rsInfoFormClose), this);
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(MRateInfo);
    lay->addWidget(Button1, 0, Qt::AlignHCenter);
    resize(460, 260);
}
