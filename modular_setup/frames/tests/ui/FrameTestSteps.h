// What a user does to a frame's field in the frame tests: select all, erase,
// type the new text, leave the field; a click on a box or button.
#pragma once

#include <QAbstractButton>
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

// A click on the indicator of a check box or radio button, whose row may be
// wider than its text.
inline void ClickBox(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}
