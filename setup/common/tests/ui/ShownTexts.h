#pragma once
// The texts a set-up window shows, walked from its widgets, and the check that
// a window made in English shows no German caption the program's text table
// leaves out. A text counts as German left over when the English window shows
// it, the German window shows it too, no row of the table gives it as its
// English text, and it is not a number, a name or a unit the test lists.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/uLanguage1V2.h"

namespace shown {

// Text -> where it is shown (the first widget path found).
using TTexts = std::map<std::string, std::string>;

inline std::string WidgetPath(const QWidget* w)
{
    std::string p;
    for (const QObject* o = w; o; o = o->parent()) {
        const std::string n = o->objectName().isEmpty() ? o->metaObject()->className() : o->objectName().toStdString();
        p = p.empty() ? n : n + "/" + p;
    }
    return p;
}

inline void AddText(TTexts& t, const QString& s, const std::string& where)
{
    QString x = s;
    x.remove('&'); // accelerators
    x = x.trimmed();
    if (x.isEmpty()) return;
    for (const QString& line : x.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
        t.emplace(line.trimmed().toStdString(), where);
}

// Every text of the widgets under the top-level widgets of the program (the
// window and the dialogs it made), shown or not: labels, buttons and check
// boxes, group boxes, tab texts, list and combo items, table and tree headers
// and items, read-only text fields and window titles. Widgets named in
// Untranslated and what lies in them are left out (captions that stay German
// in every language).
inline TTexts Walk(const std::vector<QWidget*>& Roots, const std::set<std::string>& Untranslated = {})
{
    const auto left = [&](const QObject* o) {
        for (; o; o = o->parent())
            if (Untranslated.count(o->objectName().toStdString())) return true;
        return false;
    };
    TTexts t;
    for (QWidget* root : Roots) {
        QList<QWidget*> all = root->findChildren<QWidget*>();
        all.prepend(root);
        for (QWidget* w : all) {
            if (left(w)) continue;
            const std::string at = WidgetPath(w);
            if (w->isWindow()) AddText(t, w->windowTitle(), at + " (title)");
            if (auto* l = qobject_cast<QLabel*>(w)) AddText(t, l->text(), at);
            else if (auto* b = qobject_cast<QAbstractButton*>(w)) AddText(t, b->text(), at);
            else if (auto* g = qobject_cast<QGroupBox*>(w)) AddText(t, g->title(), at);
            else if (auto* c = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < c->count(); ++i) AddText(t, c->itemText(i), at);
            } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < tabs->count(); ++i) AddText(t, tabs->tabText(i), at + " (tab)");
            } else if (auto* list = qobject_cast<QListWidget*>(w)) {
                for (int i = 0; i < list->count(); ++i) AddText(t, list->item(i)->text(), at);
            } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
                for (int c = 0; c < table->columnCount(); ++c)
                    if (auto* h = table->horizontalHeaderItem(c)) AddText(t, h->text(), at + " (header)");
                for (int r = 0; r < table->rowCount(); ++r)
                    for (int c = 0; c < table->columnCount(); ++c)
                        if (auto* it = table->item(r, c)) AddText(t, it->text(), at);
            } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
                if (auto* h = tree->headerItem())
                    for (int c = 0; c < h->columnCount(); ++c) AddText(t, h->text(c), at + " (header)");
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    for (int c = 0; c < (*it)->columnCount(); ++c) AddText(t, (*it)->text(c), at);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
                if (memo->isReadOnly()) AddText(t, memo->toPlainText(), at);
            }
        }
    }
    return t;
}

// The program's windows: every top-level widget there is.
inline std::vector<QWidget*> ProgramWindows()
{
    std::vector<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!qobject_cast<QMenu*>(w)) r.push_back(w);
    return r;
}

// A text in words: one word that is no number, unit, abbreviation in capitals
// or single letter (axis, channel, limit names such as "ACC x", "A1", "<L2",
// "14 bar", "= 0.1 mbar"). A path (the serial port's name) is none either.
inline bool IsWording(const std::string& s)
{
    if (s.starts_with('/')) return false;
    static const std::set<QString> units = {"Hz", "kHz", "bar", "mbar", "hPa", "mV", "ms", "min", "mA", "mAh", "Ohm", "hh", "mm", "rH", "lx", "lux"};
    const QString q = QString::fromStdString(s);
    auto words = QRegularExpression("[\\p{L}\\d]+").globalMatch(q);
    while (words.hasNext()) {
        const QString w = words.next().captured();
        if (w.size() == 1 || w.contains(QRegularExpression("\\d")) || w == w.toUpper() || units.count(w)) continue;
        return true;
    }
    return false;
}

// Fails for every text English shows that German shows too and that is no
// row's English text, no wording (IsWording) or among Names (names and words
// that are the same in both languages; "Name*" stands for every text that
// begins with "Name").
inline void ExpectNoGermanLeft(const TTexts& German, const TTexts& English, std::span<const TLanguageRes> Table,
                               const std::set<std::string>& Names)
{
    std::set<std::string> eng;
    for (const TLanguageRes& r : Table) {
        TTexts one;
        AddText(one, QString::fromUtf8(r.ENG), "");
        for (const auto& [s, where] : one) eng.insert(s);
    }
    for (const auto& [s, where] : English) {
        if (!German.count(s) || !IsWording(s) || eng.count(s) || Names.count(s)) continue;
        const auto named = [&s](const std::string& n) {
            return n.size() > 1 && n.back() == '*' && s.compare(0, n.size() - 1, n, 0, n.size() - 1) == 0;
        };
        if (std::any_of(Names.begin(), Names.end(), named)) continue;
        ADD_FAILURE() << "German text without a row: \"" << s << "\" at " << where;
    }
}

} // namespace shown
