#include "foundation/ui/uWindowShots.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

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
    // Typing goes where the keyboard is, as a user's would.
    if (sWanted.startsWith(QLatin1String("type:")) || sWanted.startsWith(QLatin1String("key:"))) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return false;
        QList<std::pair<int, QString>> keys;
        if (sWanted.startsWith(QLatin1String("type:"))) {
            for (const QChar ch : sWanted.mid(5))
                keys.push_back({ch.unicode() < 0x80 ? int(ch.toUpper().unicode()) : 0, QString(ch)});
        } else {
            const QKeySequence k(sWanted.mid(4));
            if (k.isEmpty() || k[0].key() == Qt::Key_unknown) return false;
            keys.push_back({k[0].key(), QString()});
        }
        for (const auto& [key, text] : keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(focus, &press);
            QApplication::sendEvent(focus, &release);
        }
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

QString EnvText(const char* Name)
{
    const char* v = std::getenv(Name);
    return v ? QString::fromLocal8Bit(v).trimmed() : QString();
}

// The window's caption as a title bar above the picture: a screen of the
// picture run has no window manager to draw one, and some captions tell what
// the manual speaks of (demo mode, which tool a window belongs to).
QPixmap WithTitleBar(const QPixmap& Picture, const QWidget* w)
{
    const QString sTitle = w->window()->windowTitle();
    QFont font = w->window()->font();
    font.setBold(true);
    const int h = QFontMetrics(font).height() + 10;
    QPixmap out(Picture.width(), Picture.height() + h);
    out.fill(w->palette().color(QPalette::Window));
    QPainter p(&out);
    p.fillRect(0, 0, out.width(), h, w->palette().color(QPalette::Window).darker(118));
    p.setFont(font);
    p.setPen(w->palette().color(QPalette::WindowText));
    p.drawText(QRect(8, 0, out.width() - 16, h), Qt::AlignVCenter | Qt::AlignLeft, sTitle);
    p.drawPixmap(0, h, Picture);
    return out;
}

void Save(QWidget* w, const QString& sPath, const QRect& Crop = QRect())
{
    QPixmap picture = w->grab();
    if (Crop.isValid()) picture = picture.copy(Crop.intersected(picture.rect()));
    if (EnvText("QIR_SHOT_TITLE") == u"1") picture = WithTitleBar(picture, w);
    // QIR_SHOT_FIT: a window that cannot be made narrower than the printed
    // page allows is scaled down whole rather than cut.
    int64_t fit = 0;
    if (TryStrToInt(EnvText("QIR_SHOT_FIT").toStdString(), fit) && fit > 0 && picture.width() > fit)
        picture = picture.scaledToWidth(int(fit), Qt::SmoothTransformation);
    if (!picture.save(sPath, "PNG")) std::fprintf(stderr, "QIR_SHOT: cannot write %s\n", qPrintable(sPath));
}

// "<x>,<y>,<w>,<h>" or "<w>x<h>" as numbers; false when the text is not that.
bool ReadNumbers(const QString& sText, QChar Separator, int Count, QList<int>& Numbers)
{
    const QStringList parts = sText.split(Separator);
    if (parts.size() != Count) return false;
    Numbers.clear();
    for (const QString& p : parts) {
        int64_t n = 0;
        if (!TryStrToInt(p.trimmed().toStdString(), n) || n < 0 || n > 100000) return false;
        Numbers << int(n);
    }
    return true;
}

// The page a tab shows: the widget a TPageScroll holds, else the page itself.
QWidget* PageOf(QTabWidget* Tabs)
{
    QWidget* page = Tabs ? Tabs->currentWidget() : nullptr;
    if (auto* scroll = qobject_cast<QScrollArea*>(page); scroll && scroll->widget()) return scroll->widget();
    return page;
}

QWidget* FindPart(QWidget* MainWindow, const QString& sNames)
{
    if (sNames == u"page") return MainWindow ? PageOf(LargestTabWidget(MainWindow)) : nullptr;
    for (const QString& name : sNames.split(u'~', Qt::SkipEmptyParts))
        for (QWidget* w : SearchOrder())
            if (QWidget* part = w->objectName() == name.trimmed() ? w : w->findChild<QWidget*>(name.trimmed()))
                return part;
    return nullptr;
}

// What the main picture shows: the main window, or the part QIR_SHOT_PART
// names, cut as QIR_SHOT_CROP says. False (and a message) when that cannot be.
bool MainPicture(QWidget* MainWindow, QWidget*& Shown, QRect& Crop)
{
    Shown = MainWindow;
    Crop = QRect();
    if (const QString sPart = EnvText("QIR_SHOT_PART"); !sPart.isEmpty()) {
        Shown = FindPart(MainWindow, sPart);
        if (!Shown) {
            std::fprintf(stderr, "QIR_SHOT: no widget \"%s\" to picture\n", qPrintable(sPart));
            return false;
        }
    }
    if (const QString sCrop = EnvText("QIR_SHOT_CROP"); !sCrop.isEmpty()) {
        QList<int> n;
        if (!ReadNumbers(sCrop, u',', 4, n) || n[2] == 0 || n[3] == 0) {
            std::fprintf(stderr, "QIR_SHOT: QIR_SHOT_CROP is not x,y,w,h: \"%s\"\n", qPrintable(sCrop));
            return false;
        }
        Crop = QRect(n[0], n[1], n[2], n[3]);
    }
    return Shown != nullptr;
}

// QIR_SHOT_SIZE: the main window as large as the text asks, where its
// minimum size allows. False when the text cannot be read.
bool ResizeMain(QWidget* MainWindow)
{
    const QString sSize = EnvText("QIR_SHOT_SIZE");
    if (sSize.isEmpty() || !MainWindow) return true;
    QList<int> n;
    if (!ReadNumbers(sSize, u'x', 2, n)) {
        std::fprintf(stderr, "QIR_SHOT: QIR_SHOT_SIZE is not <w>x<h>: \"%s\"\n", qPrintable(sSize));
        return false;
    }
    MainWindow->resize(QSize(n[0], n[1]).expandedTo(MainWindow->minimumSize()));
    return true;
}

void Settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void TakeShots(QWidget* MainWindow, const QString& sPrefix)
{
    const bool bResized = ResizeMain(MainWindow);
    Settle();
    QWidget* shown = nullptr;
    QRect crop;
    if (bResized && MainPicture(MainWindow, shown, crop)) {
        Save(shown, sPrefix + QStringLiteral(".png"), crop);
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
                    // "page" follows the tab.
                    if (EnvText("QIR_SHOT_PART") == u"page") shown = PageOf(t);
                    if (shown) Save(shown, sPrefix + QStringLiteral("-t%1.png").arg(i + 1), crop);
                }
                t->setCurrentIndex(current);
                Settle();
            }
        }
    }
    int n = 2;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == MainWindow || w == shown || !w->isVisible() || w->windowType() == Qt::ToolTip) continue;
        Save(w, sPrefix + QStringLiteral("-w%1.png").arg(n++));
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace

namespace {

// Queues the clicks and the pictures from now on. Every step is queued at
// once: a click that opens a modal dialog runs its own event loop, in which
// the later steps still come due.
void QueueSteps(QPointer<QWidget> Main, const QStringList& Items, const QString& sPrefix)
{
    int at = 0;
    for (const QString& item : Items) {
        QTimer::singleShot(at, qApp, [Main, item] { Click(Main.data(), item); });
        at += 800;
    }
    QTimer::singleShot(Items.isEmpty() ? 0 : at - 800 + 1500, qApp,
                       [Main, sPrefix] { TakeShots(Main.data(), sPrefix); });
}

// QIR_SHOT_UNTIL: looks every 250 ms whether the named widget is shown; after
// 30 s it gives up without a picture, so the picture run names the job.
void WaitUntilShown(QPointer<QWidget> Main, const QStringList& Items, const QString& sPrefix, const QString& sName,
                    int Left)
{
    QWidget* w = FindPart(Main.data(), sName);
    if (w && w->isVisible()) {
        QueueSteps(Main, Items, sPrefix);
        return;
    }
    if (Left <= 0) {
        std::fprintf(stderr, "QIR_SHOT: \"%s\" was not shown within 30 s\n", qPrintable(sName));
        std::fflush(stderr);
        std::_Exit(1);
    }
    QTimer::singleShot(250, qApp, [Main, Items, sPrefix, sName, Left] {
        WaitUntilShown(Main, Items, sPrefix, sName, Left - 250);
    });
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
    const QString sUntil = EnvText("QIR_SHOT_UNTIL");
    QTimer::singleShot(wait, qApp, [main, items, sPrefix, sUntil] {
        if (sUntil.isEmpty()) QueueSteps(main, items, sPrefix);
        else WaitUntilShown(main, items, sPrefix, sUntil, 30000);
    });
}
