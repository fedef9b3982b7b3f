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
// The guide's German, a constant so that the language table's row has it
// whichever global is made first.
inline constexpr char cHelpTextGerman[] =
    "Mit diesem Programm können aus vorhandenen Kurven einer Messdatei neue Kurven berechnet werden.\n"
    "\n"
    "1. Öffnen Sie eine Messdatei.\n"
    "2. Ziehen Sie die gewünschten Kurven von den gelesenen Kurven zu den zu schreibenden Kurven.\n"
    "3. Passen Sie die zu schreibenden Kurven an (Modul, Sensor, Einheit, Berechnungsformel);\n"
    "   sie können als Vorlage gespeichert werden.\n"
    "4. Berechnen und speichern Sie die neue Messdatei.\n"
    "\n"
    "Die Großbuchstaben der gelesenen Kurven verbinden die beiden Listen: A ist die erste Kurve, B die zweite, ...\n"
    "\n"
    "Operatoren: +  -  *  /  ^\n"
    "Statt x^y mit einem Ausdruck als Exponent schreiben Sie exp(y*ln(x)).\n"
    "Klammern: ( )\n"
    "\n"
    "Funktionen: sqrt, ln, exp, abs, sgn, cos, sin, tan, ctg, arcsin, arccos, arctan, arcctg,\n"
    "sinh, cosh, tanh, ctgh, togglesign\n";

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
