#pragma once
// The statistics window and the limit window: small tool windows beside the
// chart that list, for the shown curves, minimum, maximum, average and spread,
// or the time out of and within limits, over the visible time range. They
// calculate again only when the shown curves or the range changed; the main
// window asks them in its idle processing.
#include "viewer/DataBaseCalc.h"

#include <QWidget>

class QLabel;
class QTreeWidget;

class TViewCalcBase : public QWidget {
    Q_OBJECT
public:
    bool Active() const { return FActive; }
    // Switched on: shown and emptied; switched off: hidden.
    void SetActive(bool bActive);
    // While active: shown or hidden (the main window hides it off the chart page).
    void Display(bool bShow);
    // The next ReCalc calculates.
    void Clear();
    // Calculates when the view changed (counters in Label1: calls ":" calculations).
    void ReCalc();
    void LoadLanguageRes();

    // The rows shown, each its cell texts.
    TCalcRows Rows() const;
    int Cnt1 = 0; // ReCalc calls
    int Cnt2 = 0; // calculations done
    TDataBase* DataBase = nullptr;

signals:
    // The user closed the window (it is inactive now).
    void Closed();

protected:
    TViewCalcBase(QWidget* Parent, const char* Name, int ParameterWidth);
    void closeEvent(QCloseEvent* Event) override;
    // Whether curve k takes part (decides whether the view changed).
    virtual bool ChannelFlag(int Curve) const = 0;
    virtual TCalcRows Calculate() = 0;
    virtual const TResString& Caption() const = 0;

private:
    // Each column at least its designed width and as wide as its head and
    // cells; the window widens to show them, as far as the screen has room.
    void FitColumns();

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    int FColumnWidths[3] = {150, 100, 100};
    bool FActive = false;
    TViewChangeTracker FTracker;
};

class TfrmViewCalc : public TViewCalcBase {
    Q_OBJECT
public:
    explicit TfrmViewCalc(QWidget* Parent = nullptr);

protected:
    bool ChannelFlag(int Curve) const override;
    TCalcRows Calculate() override;
    const TResString& Caption() const override { return rsCalcCaption; }
};

class TfrmViewLimit : public TViewCalcBase {
    Q_OBJECT
public:
    explicit TfrmViewLimit(QWidget* Parent = nullptr);

protected:
    bool ChannelFlag(int Curve) const override;
    TCalcRows Calculate() override;
    const TResString& Caption() const override { return rsLimitCaption; }
};
