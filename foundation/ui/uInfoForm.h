#pragma once
// Information window of the pressure modules: what the options for storing
// pressure and temperature mean for rates and gaps.
#include "foundation/uResString.h"

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

extern TResString rsInfoFormCaption; // "Messgrössen und Messraten"
extern TResString rsInfoFormClose;   // "&Schliessen"
extern TResString rsInfoFormText;    // the lines as a comma list, each in double quotes
extern const char* const cInfoFormTextGerman; // its German

class TInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);
    QPlainTextEdit* MRateInfo;
    QPushButton* Button1;
};

// Reads a comma list the way the platform's string lists do: entries split at
// commas and blanks unless in double quotes ("" inside quotes is one quote).
// CommaTextToList of foundation/uNumbers.h as a QStringList.
QStringList CommaTextToLines(const QString& s);
