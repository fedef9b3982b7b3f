#pragma once
// The analog input calibration dialogs: per input a low and a high point
// (raw converter value typed or measured by the logger with job 13, and the
// wanted physical value), from which "Berechnen" finds gain and offset. The
// caller hands its values in through the public fields and takes them back
// after OK; the dialogs never touch the model's scaling.
//   TfrmAnalog       inputs A1, A2
//   TfrmAnalog3      inputs A1..A4, with or without user names
//   TfrmAnalogLight  the light sensor L1 on input A1
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>
#include <utility>

#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/ui/uDialogJob.h"

namespace qirpe { class TQirPe; }
using qirpe::TQirPe;
namespace qirta { class TQirTa; }

class TfrmAnalogBase : public QDialog {
    Q_OBJECT
public:
    struct TRowFields {
        double gain = 0;
        double ofs = 0;
        int fmt = 0;
        std::string unit;
        std::string name;
    };
    struct TRow {
        TValidateEdit *vedL_adc, *vedL_out, *vedH_adc, *vedH_out, *ved_ofs, *ved_gain;
        QPushButton *btnMeasureL, *btnMeasureH, *btnCal;
        QLineEdit *edt_unit, *edt_name = nullptr;
        QComboBox* cbx_fmt;
        QLabel* stx = nullptr;
        bool bOn = true; // the row takes part (named mode: the input is present)
    };

    std::string sPort;
    bool bDemoMode = false;
    // Public exchange fields; A1_gain ... A4_name name the rows' fields.
    std::array<TRowFields, 5> Fields; // 1..4
    double &A1_gain = Fields[1].gain, &A2_gain = Fields[2].gain, &A3_gain = Fields[3].gain, &A4_gain = Fields[4].gain;
    double &A1_ofs = Fields[1].ofs, &A2_ofs = Fields[2].ofs, &A3_ofs = Fields[3].ofs, &A4_ofs = Fields[4].ofs;
    int &A1_fmt = Fields[1].fmt, &A2_fmt = Fields[2].fmt, &A3_fmt = Fields[3].fmt, &A4_fmt = Fields[4].fmt;
    std::string &A1_unit = Fields[1].unit, &A2_unit = Fields[2].unit, &A3_unit = Fields[3].unit,
                &A4_unit = Fields[4].unit;
    std::string &A1_name = Fields[1].name, &A2_name = Fields[2].name, &A3_name = Fields[3].name,
                &A4_name = Fields[4].name;

    std::array<TRow, 5> Rows{}; // 1..Count
    QPushButton *btnOK, *btnCancel;
    int Count() const { return FCount; }

    void btnMeasureClick(int Row, bool High);
    void btnCalClick(int Row);
    virtual void btnOKClick();
    void LoadLanguageRes();

protected:
    TfrmAnalogBase(const char* Name, int Count, bool bNames, bool bLight, int16_t* CH, bool* CH_EN,
                   TJobThreadFactory Threads, QWidget* MainForm);
    // Unit, format, offset and gain of a row from its public fields.
    void ShowFields(int Row);
    bool RowResultValid(int Row);
    void TakeFields(int Row, bool bName);
    void EnableMeasure(bool bOn);

    int16_t* FCH;
    bool* FCH_EN;
    bool FCAL4 = false;

private:
    void WMCommThread(const TMessage& m);
    void ShowMeasured();
    int FCount;
    bool FLight;
    TJobThreadFactory FThreads;
    TDialogJob FJob;
    int FMODE = 0;
};

class TfrmAnalog : public TfrmAnalogBase {
    Q_OBJECT
public:
    TfrmAnalog(TQirPe& Model, TJobThreadFactory Threads, QWidget* MainForm = nullptr);
    int Execute();
    void Prepare();
};

class TfrmAnalogLight : public TfrmAnalogBase {
    Q_OBJECT
public:
    // Model: the QirPe or QirTa image (its CH and CH_EN).
    template <class M>
    TfrmAnalogLight(M& Model, TJobThreadFactory Threads, QWidget* MainForm = nullptr)
        : TfrmAnalogBase("frmAnalogLight", 1, false, true, Model.CH, Model.CH_EN, std::move(Threads), MainForm) {}
    int Execute() { Prepare(); return exec(); }
    void Prepare();
};

class TfrmAnalog3 : public TfrmAnalogBase {
    Q_OBJECT
public:
    template <class M>
    TfrmAnalog3(M& Model, TJobThreadFactory Threads, QWidget* MainForm = nullptr)
        : TfrmAnalogBase("frmAnalog3", 4, true, false, Model.CH, Model.CH_EN, std::move(Threads), MainForm) {}
    int Execute(bool bCal4);
    void Prepare(bool bCal4);
    void btnOKClick() override;
};
