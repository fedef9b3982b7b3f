#include "foundation/ui/uWindowShots.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/uFormat.h"

namespace {

int EnvMilliseconds(const char* Name, int Default)
{
    const char* v = std::getenv(Name);
    int64_t ms = 0;
    if (!v || !TryStrToInt(v, ms) || ms < 0 || ms > INT_MAX) return Default;
    return int(ms);
}

QString Plain(QString s)
{
    s.remove(u'&');
    return s.trimmed();
}

bool Matches(const QString& sShown, const QString& sName, const QString& sWanted)
{
    if (!sName.isEmpty() && sName == sWanted) return true;
    const QString shown = Plain(sShown);
    return !shown.isEmpty() && shown.compare(sWanted, Qt::CaseInsensitive) == 0;
}

// Windows to search, the one that takes the input first.
QList<QWidget*> SearchOrder()
{
    QList<QWidget*> order;
    if (QWidget* modal = QApplication::activeModalWidget()) order << modal;
    if (QWidget* active = QApplication::activeWindow(); active && !order.contains(active)) order << active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !order.contains(w)) order << w;
    return order;
}

QTabWidget* LargestTabWidget(QWidget* Root)
{
    QTabWidget* best = nullptr;
    int bestArea = -1;
    for (QTabWidget* t : Root->findChildren<QTabWidget*>()) {
        if (!t->isVisible()) continue;
        const int area = t->width() * t->height();
        if (area > bestArea) {
            best = t;
            bestArea = area;
        }
    }
    return best;
}

// Clicks what one item of QIR_SHOT_CLICK names; true when something matched.
bool ClickOne(QWidget* MainWindow, const QString& sWanted)
{
    // "file:PATH" answers an open file dialog with that file.
    if (sWanted.startsWith(QLatin1String("file:"))) {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return false;
        // Typed as a user types it: selectFile alone leaves the name empty
        // while the folder is still being read.
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(sWanted.mid(5));
        else
            d->selectFile(sWanted.mid(5));
        static_cast<QDialog*>(d)->accept(); // the dialog's own check of the name runs
        return true;
    }
    if (sWanted.startsWith(QLatin1String("tab:"))) {
        bool ok = false;
        const int n = sWanted.mid(4).toInt(&ok);
        QTabWidget* t = MainWindow ? LargestTabWidget(MainWindow) : nullptr;
        if (!ok || !t || n < 1 || n > t->count()) return false;
        t->setCurrentIndex(n - 1);
        return true;
    }
    const QList<QWidget*> windows = SearchOrder();
    for (QWidget* w : windows)
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && Matches(b->text(), b->objectName(), sWanted)) {
                b->click();
                return true;
            }
    for (QWidget* w : windows)
        for (QTabBar* bar : w->findChildren<QTabBar*>())
            for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
                if (Matches(bar->tabText(i), QString(), sWanted)) {
                    bar->setCurrentIndex(i);
                    return true;
                }
    for (QWidget* w : windows)
        for (QAction* a : w->findChildren<QAction*>())
            if (a->isEnabled() && Matches(a->text(), a->objectName(), sWanted)) {
                a->trigger();
                return true;
            }
    return false;
}

void Click(QWidget* MainWindow, const QString& sItem)
{
    for (const QString& alternative : sItem.split(u'~', Qt::SkipEmptyParts))
        if (ClickOne(MainWindow, alternative.trimmed())) return;
    std::fprintf(stderr, "QIR_SHOT: nothing to click for \"%s\"\n", qPrintable(sItem));
}

void Save(QWidget* w, const QString& sPath)
{
    if (!w->grab().save(sPath, "PNG")) std::fprintf(stderr, "QIR_SHOT: cannot write %s\n", qPrintable(sPath));
}

void Settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void TakeShots(QWidget* MainWindow, const QString& sPrefix)
{
    Settle();
    if (MainWindow) {
        Save(MainWindow, sPrefix + QStringLiteral(".png"));
        const char* tabs = std::getenv("QIR_SHOT_TABS");
        if (tabs && std::string(tabs) == "1") {
            if (QTabWidget* t = LargestTabWidget(MainWindow)) {
                const int current = t->currentIndex();
                for (int i = 0; i < t->count(); ++i) {
                    // A disabled or hidden page (internal mode's) cannot be
                    // shown: it gets no picture.
                    if (!t->isTabEnabled(i) || !t->isTabVisible(i)) continue;
                    t->setCurrentIndex(i);
                    Settle();
                    Save(MainWindow, sPrefix + QStringLiteral("-t%1.png").arg(i + 1));
                }
                t->setCurrentIndex(current);
                Settle();
            }
        }
    }
    int n = 2;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == MainWindow || !w->isVisible() || w->windowType() == Qt::ToolTip) continue;
        Save(w, sPrefix + QStringLiteral("-w%1.png").arg(n++));
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace

void ArmWindowShots(QWidget* MainWindow)
{
    const char* prefix = std::getenv("QIR_SHOT");
    if (!prefix || !*prefix) return;
    const QString sPrefix = QString::fromLocal8Bit(prefix);
    const int wait = EnvMilliseconds("QIR_SHOT_WAIT", 3000);
    const char* clicks = std::getenv("QIR_SHOT_CLICK");
    const QStringList items =
        clicks ? QString::fromLocal8Bit(clicks).split(u'|', Qt::SkipEmptyParts) : QStringList();
    QPointer<QWidget> main(MainWindow);
    // Every step is queued now: a click that opens a modal dialog runs its own
    // event loop, in which the later steps still come due.
    int at = wait;
    for (const QString& item : items) {
        QTimer::singleShot(at, qApp, [main, item] { Click(main.data(), item); });
        at += 800;
    }
    QTimer::singleShot(items.isEmpty() ? wait : at - 800 + 1500, qApp,
                       [main, sPrefix] { TakeShots(main.data(), sPrefix); });
}
