// The icon of a program file comes from the icon file beside it: its SVG, or
// else its PNG.
#include "foundation/ui/uExeIcon.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

#include "../TempDir.h"

namespace {
std::string SquareSvg(const char* colour)
{
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
                       "<rect width=\"64\" height=\"64\" fill=\"") +
           colour + "\"/></svg>\n";
}
} // namespace

TEST(ExeIcon, IconFileBesideTheProgramFile)
{
    TTempDir dir;
    dir.Touch("tool");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.Path() + "tool.png"), "PNG"));
    dir.Touch("plain");                         // a program without icon
    dir.Touch("broken");
    dir.Touch("broken.png", "not an image");
    image.save(QString::fromStdString(dir.Path() + "gone.png"), "PNG"); // an icon without program
    dir.Touch("vector");
    dir.Touch("vector.svg", SquareSvg("#0000ff"));
    dir.Touch("both"); // the SVG is taken before the PNG
    dir.Touch("both.svg", SquareSvg("#00ff00"));
    image.save(QString::fromStdString(dir.Path() + "both.png"), "PNG");
    dir.Touch("badsvg");
    dir.Touch("badsvg.svg", "<svg this is not");

    struct Case {
        const char* name;
        QColor colour; // invalid: no icon
    } cases[] = {
        {"tool", Qt::red},
        {"tool.exe", Qt::red}, // the Windows name finds the Linux file
        {"plain", {}},
        {"broken", {}},
        {"gone", {}},
        {"", {}},
        {"vector", Qt::blue},
        {"vector.exe", Qt::blue},
        {"both", Qt::green},
        {"badsvg", {}},
    };
    for (const Case& c : cases) {
        std::string name = c.name[0] ? dir.Path() + c.name : std::string();
        QIcon icon = GetExeIcon(name);
        EXPECT_EQ(!icon.isNull(), c.colour.isValid()) << c.name;
        if (c.colour.isValid()) {
            // an SVG is drawn at every size the views ask for
            const bool bSvg = c.colour != QColor(Qt::red);
            for (int size : bSvg ? std::vector<int>{16, 32, 48} : std::vector<int>{16})
                EXPECT_EQ(icon.pixmap(size, size).toImage().pixelColor(size / 2, size / 2), c.colour)
                    << c.name << " " << size;
        }
    }
}
