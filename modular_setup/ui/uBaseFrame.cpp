/*
 * Builds the panel for one module and moves its values between the controls and a list of address
 * and byte items. For a read, the addresses are queued first; once the bytes are in, the name is
 * taken from them and the frame is shown. For a write, the name edit is turned back into items.
 * The items 0 to 4 queued here are the module address followed by the four name characters. Key
 * presses in the name edits pass through the event filter before the edit handles them.
 */
#include "modular_setup/ui/uBaseFrame.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/uFormat.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

TResString rsBtnDefault("Defaultwerte");
TResString rsLModName("Modul Name:");
TResString rsLModAddr("Adresse:");
TResString rsLModVer("Version");
TResString rsUnknownModule1("Unbekanntes Modul!");
TResString rsUnknownModule2("Bitte benützen Sie eine neuere Version");
TResString rsUnknownModule3("des QIR Setup Programms. ->");

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

void BringIntoView(QWidget* Field)
{
    // QTabWidget keeps its pages in an inner stacked widget, so a page's grandparent is the tab
    // widget; that is why the test looks two levels up. The walk goes on to the top, so with
    // nested tabs each level switches to the page that holds the field.
    for (QWidget* w = Field; w; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
    }
    Field->show();
    Field->setFocus();
}

std::u32string EditCodePoints(const QLineEdit* Edit)
{
    const std::u32string s = Edit->text().toStdU32String();
    return TrimText(s);
}

uint64_t EditNumber(const QLineEdit* Edit)
{
    int64_t v = 0;
    // A negative number counts as none: "-5" gives 0, and so a result of 0 does not tell an empty
    // edit from a typed 0.
    return TryStrToInt(Edit->text().trimmed().toStdString(), v) && v >= 0 ? uint64_t(v) : 0;
}

TBaseFrame::TBaseFrame(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                       const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : QFrame(Owner), FModuleClass(ModuleClass), FModuleVersion(ModuleVersion), FModulePCVersion(ModulePCVersion),
      FModulePW(ModulePassWord), FOldPW(ModulePassWord), FModuleName(ModuleName), FCustomerCode(CustomerCode)
{
    setObjectName("TBaseFrame");
    LModName = new QLabel("Modul Name", this);
    LModName->setObjectName("LModName");
    EdModName = new TValidateEdit(this);
    EdModName->setObjectName("EdModName");
    EdModName->setMaxLength(4);
    EdModName->setMaximumWidth(EdModName->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW")));
    LModVer = new QLabel("Version:", this);
    LModVer->setObjectName("LModVer");
    LVersion = new QLabel("65535  255.255  255.255", this);
    LVersion->setObjectName("LVersion");
    LModAddr = new QLabel("Adresse:", this);
    LModAddr->setObjectName("LModAddr");
    LAddr = new QLabel("255", this);
    LAddr->setObjectName("LAddr");
    BtnDefault = new QPushButton("Defaultwerte", this);
    BtnDefault->setObjectName("BtnDefault");
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    LblWebLink = new QLabel(this);
    LblWebLink->setObjectName("LblWebLink");
    LblWebLink->setOpenExternalLinks(true);
    // The maker's web page is a setting of the installation; without one the
    // label stays empty.
    const std::string url = ReadInstallSetting("Links", "WebPage");
    // The address is used both as link target and as shown text; escaping keeps a quote or an
    // ampersand in it from breaking the markup.
    if (!url.empty()) LblWebLink->setText(QString("<a href=\"%1\">%1</a>").arg(Q(url).toHtmlEscaped()));
    Body = new QWidget(this);
    Body->setObjectName("Body");

    auto* head = new QGridLayout;
    head->addWidget(LModName, 0, 0);
    head->addWidget(EdModName, 0, 1);
    head->addWidget(LblWebLink, 0, 2);
    head->addWidget(LModVer, 1, 0);
    head->addWidget(LVersion, 1, 1);
    head->addWidget(LModAddr, 2, 0);
    head->addWidget(LAddr, 2, 1);
    head->addWidget(BtnDefault, 0, 3);
    head->setColumnStretch(2, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(head);
    all->addWidget(Bevel1);
    all->addWidget(Body, 1);

    EdModName->installEventFilter(this);
    connect(BtnDefault, &QPushButton::clicked, this, [this] { BtnDefaultClick(); });
}

TBaseFrame::~TBaseFrame() = default;

// Not part of the constructor, because a virtual call there would reach TBaseFrame's own
// LoadLanguageRes and not an override.
void TBaseFrame::Init() { LoadLanguageRes(); }

void TBaseFrame::BtnDefaultClick() { EdModName->setText(Q(FModuleName)); }

void TBaseFrame::ValidInput(TValidateEdit*, std::string&, bool&, bool&) {}

// With false the main window asks no autostart question before a write.
bool TBaseFrame::GetAutostart() { return false; }

bool TBaseFrame::GetPwdStatus() { return false; }

void TBaseFrame::SetReset(bool State) { FReset = State; }

bool TBaseFrame::GetWriteCommand() { return false; }

void TBaseFrame::GetAddresses()
{
    // These come first in the list, because GetModuleName and ShowData take the items by position
    // and not by address.
    for (int16_t a = 0; a <= 4; ++a) FModuleDataList.Add(a);
}

std::string TBaseFrame::GetModuleName()
{
    std::u32string name;
    // Item 0 is the module address, so the name starts at 1. A list with fewer items gives a
    // shorter name instead of an index error.
    for (int i = 1; i <= 4 && i < FModuleDataList.Count(); ++i) name += QirToAscii(FModuleDataList.GetItem(i)->FValue);
    EdModName->setText(QString::fromStdU32String(name));
    return "????";
}

void TBaseFrame::ValidateLoadedData() {}

void TBaseFrame::ShowData()
{
    LModName->setText(Q(LoadResText(rsUnknownModule1) + "\n" + LoadResText(rsUnknownModule2) + "\n" +
                        LoadResText(rsUnknownModule3)));
    LVersion->setText(Q(FModuleName + "  " + ModuleVersionText(FModuleVersion) + "  "));
    LAddr->setText(FModuleDataList.Count() > 0 ? QString::number(FModuleDataList.GetItem(0)->FValue) : QString());
}

void TBaseFrame::DisableInternalItems()
{
    EdModName->hide();
    BtnDefault->setEnabled(false);
}

void TBaseFrame::ShowFrame()
{
    // The steps are virtual, so a derived frame can replace one and keep this order.
    ValidateLoadedData();
    ShowData();
    DisableInternalItems();
}

bool TBaseFrame::ValidateSaveData() { return true; }

void TBaseFrame::GetWriteData()
{
    std::u32string name = EditCodePoints(EdModName);
    // The loop below reads four characters, so a shorter name is filled with blanks: " AB" is
    // trimmed to "AB" and stored as "AB" with two blanks after it. The edit shows the same text,
    // which later becomes the tab caption.
    if (name.size() < 4) name.resize(4, U' ');
    EdModName->setText(QString::fromStdU32String(name));
    for (int i = 0; i < 4; ++i) FModuleDataList.Add(static_cast<int16_t>(i + 1), AsciiToQir(name[size_t(i)]));
}

// The namespace prefix selects the free function; without it this method would call itself. The
// same holds for the next two.
uint8_t TBaseFrame::AsciiToQir(char32_t Ch) { return modsetup::AsciiToQir(Ch); }

char32_t TBaseFrame::QirToAscii(uint8_t B) { return modsetup::QirToAscii(B); }

double TBaseFrame::DPToFactor(int DP) { return modsetup::DPToFactor(DP); }

void TBaseFrame::LoadLanguageRes()
{
    BtnDefault->setText(Q(LoadResText(rsBtnDefault)));
    LModName->setText(Q(LoadResText(rsLModName)));
    LModAddr->setText(Q(LoadResText(rsLModAddr)));
    LModVer->setText(Q(LoadResText(rsLModVer)));
}

// The edit is the timer's context object, so the call is dropped if the edit is destroyed first.
void TBaseFrame::EdModNameEnter()
{
    // After the focus change has placed the caret.
    QTimer::singleShot(0, EdModName, [e = EdModName] { e->setCursorPosition(0); });
}

bool TBaseFrame::EdModNameKeyPress(QLineEdit* Sender, QKeyEvent* Key)
{
    const QString text = Key->text();
    char32_t code = 0;
    switch (Key->key()) {
    case Qt::Key_Tab: // moving on, and keys that type no character
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
    case Qt::Key_Escape: return false;
    default: break;
    }
    // Backspace and Enter reach the filter as the control codes 8 and 13, independent of the text
    // Qt delivers with the key.
    if (Key->key() == Qt::Key_Backspace) code = 8;
    else if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) code = 13;
    else if (Key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false; // editing shortcuts
    else if (!text.isEmpty()) code = text.toStdU32String().front();
    else return false; // keys without a character (arrows, Delete, Home) edit as usual
    const TKeyVerdict v = FilterNameKey(code);
    if (v.bBeep) QApplication::beep();
    // An unchanged key is left to the edit. A replaced one is typed here, and 0 drops it; in both
    // of these cases the true below keeps the original key from being typed as well.
    if (v.Key == code) return false;
    if (v.Key != 0) {
        const QString key = QString::fromStdU32String(std::u32string(1, v.Key));
        if (auto* edit = qobject_cast<TValidateEdit*>(Sender)) edit->InsertTyped(key); // within its maximum length
        else Sender->insert(key);
    }
    return true;
}

std::string TBaseFrame::NameBytesText() const
{
    std::u32string name;
    // Unlike GetModuleName this searches by address, so the position of the items does not matter,
    // but a missing address throws EAddressNotFound.
    for (int16_t a = 1; a <= 4; ++a) name += modsetup::QirToAscii(FModuleDataList.GetValue(a));
    return QString::fromStdU32String(name).toStdString();
}

void TBaseFrame::ShowModuleHead()
{
    EdModName->show();
    LblWebLink->hide();
}

void TBaseFrame::DisableFrame(std::initializer_list<QWidget*> Controls)
{
    for (QWidget* w : {static_cast<QWidget*>(LModName), static_cast<QWidget*>(EdModName),
                       static_cast<QWidget*>(LModVer), static_cast<QWidget*>(LVersion),
                       static_cast<QWidget*>(LModAddr), static_cast<QWidget*>(LAddr)})
        w->setEnabled(false);
    for (QWidget* w : Controls) w->setEnabled(false);
}

void TBaseFrame::UseNameKeyFilter(QLineEdit* Edit) { Edit->installEventFilter(this); }

bool TBaseFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    if (auto* edit = qobject_cast<QLineEdit*>(Watched)) {
        // A true result ends the event here, so the edit never sees the key. FocusIn goes on to
        // the base class, and the edit still gets its focus handling.
        if (Event->type() == QEvent::KeyPress) return EdModNameKeyPress(edit, static_cast<QKeyEvent*>(Event));
        if (Event->type() == QEvent::FocusIn && edit == EdModName) EdModNameEnter();
    }
    return QFrame::eventFilter(Watched, Event);
}

} // namespace modsetup
