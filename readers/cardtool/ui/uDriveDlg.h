#pragma once
// The choice of the card drive when more than one is found.
#include <QDialog>

class QListWidget;
class QPushButton;

namespace cardtool {

class TDriveDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDriveDlg(QWidget* parent = nullptr);
    // Index of the chosen drive of DriveList, or -1; centred on the rectangle.
    int Execute(int _left, int _top, int _width, int _height);

    QListWidget* ListBox1;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace cardtool
