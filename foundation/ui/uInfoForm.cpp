#include "foundation/ui/uInfoForm.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TResString rsInfoFormCaption("Messgrössen und Messraten");
TResString rsInfoFormClose("&Schliessen");
TResString rsInfoFormText(
    "\"Nur Druck speichern:\","
    "\"Die Temperatur wird nur einmal beim Start der Messung gemessen.\","
    "\"Geeignet für kurze Messungen oder bei konstanter Temperatur.\","
    "\"\","
    "\"Druck und Temperatur abwechselnd speichern:\","
    "\"Die Messrate von 20 Messungen pro Sekunde ist dabei nicht möglich.\","
    "\"\","
    "\"Eine Temperaturmessung nach jeweils n Druckmessungen:\","
    "\"Jede Temperaturmessung hinterlässt eine Lücke von einem Messwert in der Druckaufzeichnung.\"");

QStringList CommaTextToLines(const QString& s)
{
    QStringList out;
    int i = 0;
    const int n = s.size();
    auto blank = [&](int k) { return k < n && s[k] <= QChar(' '); };
    while (blank(i)) ++i;
    while (i < n) {
        QString item;
        if (s[i] == '"') {
            ++i;
            while (i < n) {
                if (s[i] == '"') {
                    if (i + 1 < n && s[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s[i++];
            }
        } else {
            while (i < n && s[i] > QChar(' ') && s[i] != ',') item += s[i++];
        }
        out << item;
        while (blank(i)) ++i;
        if (i < n && s[i] == ',') {
            if (i + 1 == n) out << QString();
            ++i;
            while (blank(i)) ++i;
        }
    }
    return out;
}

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
