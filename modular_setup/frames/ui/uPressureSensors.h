#pragma once
// What the two pressure module pages (classes 2 and 12) share: the choice of
// how temperature measurements are interleaved with pressure ones, the eight
// sensor columns (number, active box, two sensor-type buttons) with their row
// captions, and these captions, which both pages take from the program's
// text table.
#include <QString>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "foundation/uLanguage1V1.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class TValidateEdit;

namespace modsetup {

extern TResString rsPressOnly, rsPressAndTemp, rsTempAfter, rsTempAfter2, rsPressTitle, rsTempTitle, rsShowSensType,
    rsSensorRow, rsActiveRow, rsIntersemaNote, rsBaroRow;

// The rows of these captions in the program's text table.
std::span<const language1v1::TLanguageRes> PressureTexts();
QString ResText(const TResString& Text);

// "Nur Druck speichern", "Druck und Temperatur alternierend speichern" and
// "Nach" n "Druckmessungen eine Temperaturmessung" (n 0..255, enabled only
// with "Nach"), with "?" for the information window. The three buttons form
// a group of their own (other choices' buttons may sit in the same box).
class TInterleaveControls {
public:
    // In Grid of Parent from Row on, over Span columns; OnChange runs when
    // another button is chosen (the interval follows the interleave).
    TInterleaveControls(QWidget* Parent, QGridLayout* Grid, int Row, int Span, std::function<void()> OnChange);

    QRadioButton *RBtnPressOnly, *RBtnPandT, *RBtnTafterNP;
    TValidateEdit* TafterNP;
    QLabel* LTafterNP;
    QPushButton* BtnInfo;

    // The byte at 21: 0 pressure only, 1 alternating, else "Nach" with n.
    // Chooses without running OnChange.
    void Show(uint8_t N);
    uint8_t Value() const;
    bool Alternating() const { return RBtnPandTChecked(); }
    void RBtnTafterNPClick();
    void BtnInfoClick();
    std::vector<QWidget*> Controls() const;

private:
    bool RBtnPandTChecked() const;
    std::function<void()> FOnChange;
};

class TPressureSensors {
public:
    enum TRow { srNumber, srActive, srBaro, sr14bar };
    // On row Row of Grid "Sensortyp im Namen anzeigen (2. Zeichen)", then the
    // note, below it the caption column and the eight sensor columns; Rows
    // gives the order of the rows from the top.
    TPressureSensors(QWidget* Parent, QGridLayout* Grid, int Row, std::initializer_list<TRow> Rows);

    QCheckBox* ChkBoxShowSensType;
    QLabel *LSensor, *LActive, *LNote, *LBaro, *L14bar;
    QButtonGroup* RPanel[8]; // a sensor's two type buttons
    QLabel* LNumber[8];
    QCheckBox* ChkBCH[8];
    QRadioButton *RBtnBaro[8], *RBtn14bar[8];

    // Bit i-1 of Active ticks sensor i (and enables its type buttons); bit i-1
    // of Baro chooses its "Baro" button, else "14 bar".
    void Show(uint8_t Active, uint8_t Baro);
    uint8_t ActiveMask() const;
    uint8_t BaroMask() const;
    // The note, the type captions and every type button hidden (the buttons
    // still hold the types read).
    void HideTypes();
    // The type buttons of sensor i enabled exactly while its box is ticked.
    void ChkBCH1Click(int i);
    std::vector<QWidget*> Controls() const;
};

} // namespace modsetup
