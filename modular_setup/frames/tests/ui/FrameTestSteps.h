// What a user does to a frame's field in the frame tests: select all, erase,
// type the new text, leave the field; a click on a box or button.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"

inline void Retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

// Installation settings that hold an internal-mode access code, while the
// object lives; afterwards none, and "intern" back to 0.
class TInternCodeFile {
public:
    TInternCodeFile(const std::string& Name, int Code)
        : FPath(std::filesystem::temp_directory_path() / (Name + "_" + std::to_string(getpid()) + ".ini"))
    {
        std::ofstream(FPath) << "[Access]\nInternCode=" << Code << "\n";
        SetInstallConfigFile(FPath.string());
        RegCommon.iRegIntern = 0;
    }
    ~TInternCodeFile()
    {
        RegCommon.iRegIntern = 0;
        SetInstallConfigFile("");
        std::filesystem::remove(FPath);
    }
    TInternCodeFile(const TInternCodeFile&) = delete;
    TInternCodeFile& operator=(const TInternCodeFile&) = delete;

private:
    std::filesystem::path FPath;
};

// A click on the indicator of a check box or radio button, whose row may be
// wider than its text.
inline void ClickBox(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}
