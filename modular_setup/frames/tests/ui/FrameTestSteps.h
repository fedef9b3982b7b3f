// What a user does to a frame's field in the frame tests: select all, erase,
// type the new text, leave the field.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

inline void Retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}
