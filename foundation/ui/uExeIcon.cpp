#include "foundation/ui/uExeIcon.h"

#include <QPixmap>

#include "foundation/uFiles1V1.h"
#include "foundation/uWinTools1V4.h"

QIcon GetExeIcon(const std::string& FileName)
{
    const std::string program = ProgramFilePath(FileName);
    if (program.empty()) return {};
    const std::string iconFile = program + ".png";
    if (!CheckFileExists(iconFile)) return {};
    QPixmap pixmap;
    if (!pixmap.load(QString::fromStdString(iconFile), "PNG")) return {};
    return QIcon(pixmap);
}
