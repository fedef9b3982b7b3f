#pragma once
// Small helpers the page files share.
#include <QCheckBox>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>
#include <string>

#include "setup/common/ui/uSetupWidgets.h"

namespace qirtaui {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
using setupui::OwnEnabled;
// Ticks a box without running its click handler.
inline void SetCheckedSilently(QCheckBox* b, bool Checked)
{
    if (!b) return;
    QSignalBlocker block(b);
    b->setChecked(Checked);
}

} // namespace qirtaui
