#pragma once
// The calculated-channel tool's help window: the guide of the text table in a
// read-only memo and a button that closes the window.
#include "foundation/uResString.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace calcui {

extern TResString rsHelpTitle;  // "Hilfe"
extern TResString rsHelpClose;  // "Schliessen"
extern TResString rsHelpText;   // the guide

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    // Shows the window (not modal), centred on the screen.
    void ShowHelp();
};

} // namespace calcui
