#pragma once
// The text view of a display-settings file: a plain text editor with line
// numbers. "Speichern" writes the file and keeps the previous one as ".BAK";
// "Schliessen" discards the changes.
#include <QDialog>
#include <QPlainTextEdit>
#include <string>

class QPushButton;

class TLineNumberEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TLineNumberEdit(QWidget* parent = nullptr);
    int NumberAreaWidth() const;
    void PaintNumbers(QPaintEvent* e);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* FArea;
};

class TfrmEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditor(QWidget* parent = nullptr);
    // Shows sFileName as text, modal; true when saved.
    bool ShowQisFile(const std::string& sFileName);
    void LoadLanguageRes();

private:
    void btnSaveClick();

    std::string FsFileName;
    TLineNumberEdit* Memo;
    QPushButton *btnSave, *btnClose;
};
