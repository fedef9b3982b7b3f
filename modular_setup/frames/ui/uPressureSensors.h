#pragma once
// What the two pressure module pages (classes 2 and 12) share: the eight
// sensor columns (number, active box, two sensor-type buttons) with their row
// captions, and the captions of the interleave choice and the channel titles,
// which both pages take from the program's text table.
#include <QString>
#include <initializer_list>
#include <span>
#include <vector>

#include "foundation/uLanguage1V1.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QWidget;

namespace modsetup {

extern TResString rsPressOnly, rsPressAndTemp, rsTempAfter, rsTempAfter2, rsPressTitle, rsTempTitle, rsShowSensType,
    rsSensorRow, rsActiveRow, rsIntersemaNote, rsBaroRow;

// The rows of these captions in the program's text table.
std::span<const language1v1::TLanguageRes> PressureTexts();
QString ResText(const TResString& Text);

class TPressureSensors {
public:
    enum TRow { srNumber, srActive, srBaro, sr14bar };
    // The note on row Row of Grid, below it the caption column at Col and the
    // eight sensor columns; Rows gives the order of the rows from the top.
    TPressureSensors(QWidget* Parent, QGridLayout* Grid, int Row, int Col, std::initializer_list<TRow> Rows);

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
