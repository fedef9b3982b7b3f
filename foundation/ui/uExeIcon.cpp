/*
 * Looks for an icon file beside a program and loads it. SetProgramWindowIcon asks GetExeIcon for
 * the running program, which tries its candidates through LoadIconFile; a null icon means failure
 * throughout.
 */
#include "foundation/ui/uExeIcon.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>

#include "foundation/uFiles1V1.h"
#include "foundation/uWinTools1V4.h"

QIcon LoadIconFile(const std::string& FileName)
{
    if (FileName.empty() || !CheckFileExists(FileName)) return {};
    const QString file = QString::fromStdString(FileName);
    QImageReader reader(file);
    const QByteArray format = reader.format();
    const QImage image = reader.read(); // a damaged file reads as no image
    if (image.isNull()) return {};
    // An SVG stays scalable: every view draws it at its own size.
    if (format == "svg") return QIcon(file);
    return QIcon(QPixmap::fromImage(image));
}

QIcon GetExeIcon(const std::string& FileName)
{
    const std::string program = ProgramFilePath(FileName);
    if (program.empty()) return {};
    // The SVG wins when both exist; an unreadable one falls through to the PNG.
    for (const char* ext : {".svg", ".png"}) {
        QIcon icon = LoadIconFile(program + ext);
        if (!icon.isNull()) return icon;
    }
    return {};
}

void SetProgramWindowIcon()
{
    const QIcon icon = GetExeIcon(ExeName());
    // A null icon would replace one set earlier.
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}
