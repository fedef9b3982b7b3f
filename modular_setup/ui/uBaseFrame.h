#pragma once
// The base of every module frame: a panel on one tab page that knows one
// parameter-memory layout (module class and PC version). The main window
// drives a frame through its virtual operations (GetAddresses after the
// detection, GetModuleName and ShowFrame after the read, ValidateSaveData and
// GetWriteData before the write); the bytes travel in FModuleDataList. A plain
// TBaseFrame is the page of a module that no frame knows.
//
// Frames are made in two phases: the constructor builds the controls (a
// derived frame's constructor adds its own), then Init() runs the most derived
// LoadLanguageRes. The registry's class references (uFrameClassList.h) do both,
// so a frame is never used half made.
#include <QFrame>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/uResString.h"
#include "modular_setup/uAccessMode.h"
#include "modular_setup/uSetupData.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QKeyEvent;
class TValidateEdit;

namespace modsetup {

extern TResString rsBtnDefault, rsLModName, rsLModAddr, rsLModVer, rsUnknownModule1, rsUnknownModule2,
    rsUnknownModule3;

class TBaseFrame : public QFrame {
    Q_OBJECT
public:
    TBaseFrame(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
    ~TBaseFrame() override;

    // Second phase of the construction.
    void Init();

    // The operations of every frame; an override calls the base first.
    virtual void BtnDefaultClick();
    virtual void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid);
    virtual bool GetAutostart();
    virtual bool GetPwdStatus();
    virtual void SetReset(bool State);
    virtual bool GetWriteCommand();
    virtual void GetAddresses();
    virtual std::string GetModuleName();
    virtual void ValidateLoadedData();
    virtual void ShowData();
    virtual void DisableInternalItems();
    virtual void ShowFrame();
    virtual bool ValidateSaveData();
    virtual void GetWriteData();
    virtual uint8_t AsciiToQir(char32_t Ch);
    virtual char32_t QirToAscii(uint8_t B);
    virtual double DPToFactor(int DP);
    virtual void LoadLanguageRes();

    // The caret to the start of the name edit.
    void EdModNameEnter();
    // The key filter of every name and unit edit of the frames: true when the
    // key was taken (dropped with a beep, or a grave accent typed as a blank).
    bool EdModNameKeyPress(QLineEdit* Sender, QKeyEvent* Key);
    // Gives an edit the name key filter.
    void UseNameKeyFilter(QLineEdit* Edit);

    TDataList& DataList() { return FModuleDataList; }

    // Design-time controls.
    QLabel* LModName;
    TValidateEdit* EdModName;
    QLabel* LModVer;
    QLabel* LVersion;
    QLabel* LModAddr;
    QLabel* LAddr;
    QPushButton* BtnDefault;
    QFrame* Bevel1;
    QLabel* LblWebLink; // shown on the plain base page only: every module frame hides it
    // Where a derived frame puts its controls (below the head).
    QWidget* Body;

    uint16_t FModuleClass;
    uint16_t FModuleVersion;
    uint16_t FModulePCVersion;
    std::string FModulePW;
    std::string FOldPW;
    std::string FModuleName;
    TDataList FModuleDataList;
    TAccessMode FCustomerCode;
    bool FReset = true;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // What the module frames' GetModuleName returns: the four characters of
    // the name bytes 1..4 as they stand.
    std::string NameBytesText() const;
    // The start of a module frame's DisableInternalItems: the name edit shown
    // again and the link hidden (only the plain page shows it).
    void ShowModuleHead();
    // Read-only mode: the head and these controls disabled.
    void DisableFrame(std::initializer_list<QWidget*> Controls);
};

// The text of an edit with the characters a module stores (trimmed of blanks
// and control characters at both ends), as code points.
std::u32string EditCodePoints(const QLineEdit* Edit);
// A field a check refuses: the tab page that holds it becomes the current one,
// and the field gets the focus.
void BringIntoView(QWidget* Field);
// The whole number of an edit's text, 0 when it holds none.
uint64_t EditNumber(const QLineEdit* Edit);

} // namespace modsetup
