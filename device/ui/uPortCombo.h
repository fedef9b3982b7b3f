#pragma once
// The port box of a window for the port search: a QComboBox whose items carry
// the index of their port in the shown list.
#include "device/uQirPortList.h"
#include "foundation/uWinTools1V4.h"

#include <QComboBox>
#include <QString>
#include <string>
#include <vector>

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

// A port box without a search, editable so that any port can be typed: the
// system's ports in natural order, the stored port selected when the system
// has it, else the first port, else none. Returns the port selected.
inline std::string FillPlainPortBox(QComboBox* Box, const std::string& Stored)
{
    std::vector<std::string> ports;
    GetSerialPorts(ports);
    const TPlainPortList l = PlainPortList(std::move(ports), Stored);
    Box->clear();
    for (const auto& p : l.Ports) Box->addItem(QString::fromStdString(p));
    Box->setCurrentIndex(Box->findText(QString::fromStdString(l.Selected)));
    return l.Selected;
}

// The port of such a box, typed or chosen, in its normal form.
inline std::string PlainPortBoxPort(const QComboBox* Box)
{
    return NormalPortName(Box->currentText().toStdString());
}
