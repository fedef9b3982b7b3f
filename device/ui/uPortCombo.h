#pragma once
// The port box of a window for the port search: a QComboBox whose items carry
// the index of their port in the shown list.
#include "device/uQirPortList.h"

#include <QComboBox>
#include <QString>

class TPortComboBox : public IPortCombo {
public:
    explicit TPortComboBox(QComboBox* Combo) : FCombo(Combo) {}
    void CloseDropDown() override { FCombo->hidePopup(); }
    void ClearItems() override { FCombo->clear(); }
    void AddItem(const std::string& Text, int Object) override
    {
        FCombo->addItem(QString::fromStdString(Text), Object);
    }
    int ItemCount() const override { return FCombo->count(); }
    int ItemIndex() const override { return FCombo->currentIndex(); }
    void SetItemIndex(int Index) override { FCombo->setCurrentIndex(Index); }
    int ItemObject(int Index) const override
    {
        bool ok = false;
        const int v = FCombo->itemData(Index).toInt(&ok);
        return ok ? v : -1;
    }
    void Refresh() override { FCombo->update(); }

private:
    QComboBox* FCombo;
};
