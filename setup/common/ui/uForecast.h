#pragma once
// The forecast window: how long memory, battery and (QirTa with a memory card)
// the card last with the rates chosen on the recording page. Made once at
// program start, shown non-modally and on top; computed when it is activated
// after Execute and whenever the capacity choice changes.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include "setup/common/uForecast.h"

enum class TForecastVariant { QirPe, QirTa, QirWe };

class TfrmForecast : public QWidget {
    Q_OBJECT
public:
    TfrmForecast(TForecastVariant Variant, QWidget* MainForm = nullptr);

    void Execute(const qirpe::TForecastData& Data, uint16_t Accu);
    void Execute(const qirta::TForecastData& Data, uint16_t Accu);
    void Execute(const qirwe::TForecastData& Data, uint16_t Accu);
    void LoadLanguageRes();

    QComboBox* ComboBox1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6 = nullptr, *Label7 = nullptr;
    QPlainTextEdit* Memo1;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Show(uint16_t Accu);
    void FormActivate();
    void ShowForecast();

    TForecastVariant FVariant;
    bool FCalc = false;
    qirpe::TForecastData FPe;
    qirta::TForecastData FTa;
    qirwe::TForecastData FWe;
    forecast::TCapacityList FCapacity;
    QWidget* FMainForm;
};
