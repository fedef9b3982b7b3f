#pragma once
// The texts a program's windows show, walked from their widgets, and two
// checks on a window made in English or French:
// - ExpectNoGermanRow: it shows no text that is the German of a row of any of
//   the suite's language tables (TGermanRows; SuiteGermanRows() has every
//   table of the suite, which the build dumps through programs/suite_texts);
// - ExpectNoGermanLeft: it shows no German caption that the program's table
//   leaves out. A text counts as German left over when the English window
//   shows it, the German window shows it too, no row of the table gives it as
//   its English text, and it is not a number, a name or a unit the test lists.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/uLanguage1V1.h"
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
// and items, read-only text fields and lines, disabled text fields and window titles. Widgets named in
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
                // A file dialog's file types read "QIR file (*.qir)": the name is the text.
                static const QRegularExpression fileType("^(.*\\S)\\s*\\(\\*[^()]*\\)$");
                for (int i = 0; i < c->count(); ++i) {
                    AddText(t, c->itemText(i), at);
                    if (const auto m = fileType.match(c->itemText(i)); m.hasMatch()) AddText(t, m.captured(1), at);
                }
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                if (edit->isReadOnly()) AddText(t, edit->text(), at);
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
                // a disabled field shows its text as well
                if (memo->isReadOnly() || !memo->isEnabled()) AddText(t, memo->toPlainText(), at);
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
                // A view on a model of its own: its column heads and the first rows.
                const QAbstractItemModel* m = view->model();
                for (int c = 0; c < m->columnCount(); ++c)
                    AddText(t, m->headerData(c, Qt::Horizontal).toString(), at + " (header)");
                for (int r = 0; r < std::min(m->rowCount(), 200); ++r)
                    for (int c = 0; c < m->columnCount(); ++c) AddText(t, m->index(r, c).data().toString(), at);
            }
            // Menu bars, menus and tool bars: the texts of their actions.
            if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w) || w->inherits("QToolBar"))
                for (const QAction* a : w->actions()) {
                    AddText(t, a->text(), at + " (action)");
                    if (a->menu()) AddText(t, a->menu()->title(), at + " (menu)");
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
    static const std::set<QString> units = {"Hz", "kHz", "bar", "mbar", "hPa", "mV", "ms", "min", "mA", "mAh", "uA", "Ohm", "hh", "mm", "rH", "lx", "lux"};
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

// ---- the German rows of language tables ----

// One row of a language table: German, English, French (empty when the table
// has two languages).
struct TTableRow {
    std::string G, E, F;
};

inline void AddRows(std::vector<TTableRow>& To, std::span<const TLanguageRes> Table)
{
    for (const TLanguageRes& r : Table) To.push_back({r.DEU ? r.DEU : "", r.ENG ? r.ENG : "", r.FRA ? r.FRA : ""});
}
inline void AddRows(std::vector<TTableRow>& To, std::span<const language1v1::TLanguageRes> Table)
{
    for (const language1v1::TLanguageRes& r : Table) To.push_back({r.G ? r.G : "", r.E ? r.E : "", ""});
}

// The rows of a file the build's table dumpers write (programs/suite_texts):
// a row a line, the languages separated by tabs, "\n", "\r", "\t", "\\" escaped.
inline std::vector<TTableRow> ReadRowFile(const std::string& Path)
{
    std::vector<TTableRow> r;
    std::ifstream in(Path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::string field[3];
        int f = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\t' && f < 2) ++f;
            else if (c == '\\' && i + 1 < line.size()) {
                const char n = line[++i];
                field[f] += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
            } else field[f] += c;
        }
        r.push_back({field[0], field[1], field[2]});
    }
    return r;
}

// The German texts of tables: each line of a row's German that is no line of
// any row's English or French and is wording (IsWording). A line with format
// placeholders ("%s", "%d", "%.1f") stands for every text it can give, when
// the rest of it has a word of four letters or more.
class TGermanRows {
public:
    explicit TGermanRows(const std::vector<TTableRow>& Rows)
    {
        std::set<std::string> other;
        const auto lines = [](const std::string& s) {
            TTexts one;
            AddText(one, QString::fromStdString(s), "");
            return one;
        };
        for (const TTableRow& r : Rows) {
            for (const auto& [l, w] : lines(r.E)) other.insert(l);
            for (const auto& [l, w] : lines(r.F)) other.insert(l);
        }
        static const QRegularExpression placeholder("%[-+ #0-9.*]*[sdfguxeSDFGUXE%]");
        std::set<std::string> patterns;
        for (const TTableRow& r : Rows)
            for (const auto& [l, w] : lines(r.G)) {
                if (other.count(l) || !IsWording(l)) continue;
                const QString q = QString::fromStdString(l);
                if (!q.contains(placeholder)) {
                    FExact.insert(l);
                    continue;
                }
                QString rest = q;
                rest.replace(placeholder, " ");
                if (!rest.contains(QRegularExpression("\\p{L}{4,}"))) continue;
                if (!patterns.insert(l).second) continue;
                QString re;
                qsizetype at = 0;
                for (auto m = placeholder.globalMatch(q); m.hasNext();) {
                    const auto x = m.next();
                    re += QRegularExpression::escape(q.mid(at, x.capturedStart() - at)) + ".*";
                    at = x.capturedEnd();
                }
                re += QRegularExpression::escape(q.mid(at));
                FPatterns.emplace_back(l, QRegularExpression("^" + re + "$"));
            }
    }
    // The German row the text is (empty: none).
    std::string RowOf(const std::string& Text) const
    {
        if (FExact.count(Text)) return Text;
        const QString q = QString::fromStdString(Text);
        for (const auto& [row, re] : FPatterns)
            if (re.match(q).hasMatch()) return row;
        return {};
    }

private:
    std::set<std::string> FExact;
    std::vector<std::pair<std::string, QRegularExpression>> FPatterns;
};

// Fails for every text shown that is a German row (TGermanRows), except those
// in Kept (texts a Part keeps German in every language).
inline void ExpectNoGermanRow(const TTexts& Shown, const TGermanRows& German, const std::set<std::string>& Kept = {})
{
    for (const auto& [s, where] : Shown) {
        if (Kept.count(s)) continue;
        const std::string row = German.RowOf(s);
        if (!row.empty()) ADD_FAILURE() << "German text \"" << s << "\" (row \"" << row << "\") at " << where;
    }
}

// Check(language) in English, then in French, with Table and the foundation's
// rows applied; German again afterwards.
template <class TCheck>
void InEnglishAndFrench(std::span<const TLanguageRes> Table, TCheck Check)
{
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        ApplyLanguageTexts(FoundationLanguageTable(), language);
        ApplyLanguage(Table, language);
        Check(language);
    }
    ApplyLanguageTexts(FoundationLanguageTable(), 0);
    ApplyLanguage(Table, 0);
}

#ifdef QIR_SUITE_TEXTS_DIR
// The German rows of every language table of the suite (the files the build
// dumps; made once). A test fails when the files are missing.
inline const TGermanRows& SuiteGermanRows()
{
    static const TGermanRows rows = [] {
        std::vector<TTableRow> all;
        for (const char* name : {"all.tsv", "qir2csv.tsv"}) {
            const std::vector<TTableRow> r = ReadRowFile(std::string(QIR_SUITE_TEXTS_DIR) + "/" + name);
            EXPECT_GT(r.size(), 10u) << "the language table rows were not dumped: " << name;
            all.insert(all.end(), r.begin(), r.end());
        }
        return TGermanRows(all);
    }();
    return rows;
}

// The program's windows show no German row of any table.
inline void ExpectWindowsShowNoGermanRow() { ExpectNoGermanRow(Walk(ProgramWindows()), SuiteGermanRows()); }
#endif

} // namespace shown
