// The icon of a program file comes from the PNG beside it.
#include "foundation/ui/uExeIcon.h"

#include <QImage>
#include <gtest/gtest.h>

#include "../TempDir.h"

TEST(ExeIcon, PngBesideTheProgramFile)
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

    struct Case {
        const char* name;
        bool bIcon;
    } cases[] = {
        {"tool", true},
        {"tool.exe", true}, // the Windows name finds the Linux file
        {"plain", false},
        {"broken", false},
        {"gone", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string name = c.name[0] ? dir.Path() + c.name : std::string();
        QIcon icon = GetExeIcon(name);
        EXPECT_EQ(!icon.isNull(), c.bIcon) << c.name;
        if (c.bIcon) {
            EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red)) << c.name;
        }
    }
}
