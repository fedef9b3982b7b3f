#pragma once
// The shock level dialog (one acceleration threshold) and the axis help
// window (the logger housing with its X, Y and Z axes).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <string>

#include "foundation/uResString.h"
#include "foundation/ui/uValidateEdit1V0.h"

class TQir;

class TfrmShock : public QDialog {
    Q_OBJECT
public:
    // Model: its channel 2 (X acceleration) gives the unit.
    TfrmShock(TQir& Model, QWidget* MainForm = nullptr);
    // A model of another family: Unit gives the unit of its X acceleration,
    // Caption the window title of that program.
    TfrmShock(std::function<std::string()> Unit, const TResString& Caption, QWidget* MainForm = nullptr);
    // True with Level the entered threshold (its sign as entered) on OK; false
    // leaves Level alone. The entry keeps the last accepted text.
    bool Execute(double& Level);
    // Captions and unit; Execute calls it.
    void LoadLanguageRes();
    // OK closes only with a valid number.
    void btnOKClick();

    QPlainTextEdit* Memo1;
    QLabel *Label1, *Label2, *Label3;
    TValidateEdit* vdtLevel;
    QPushButton *btnOK, *btnCancel;

private:
    std::function<std::string()> FUnit;
    const TResString* FCaption;
};

class TfrmAxisHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAxisHelp(QWidget* MainForm = nullptr);
    void ComboBox1Change();

    QLabel *Image1, *Image2;
    QComboBox* ComboBox1;
    QPushButton* Button1;
};
