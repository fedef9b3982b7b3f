/*
 * Shows a settings file as plain text with line numbers and writes it back on request.
 * TLineNumberEdit reserves a left margin in the text view and paints the numbers into a child
 * widget laid over it. TfrmEditor loads the file in ShowQisFile, converting from code page 1252
 * with bare LF line ends, and btnSaveClick reverses both steps before the text goes to
 * SaveWithBackup. The file name set at loading is the one used for saving.
 */
#include "panel/ui/uFrmEditor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "foundation/uCodePage.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "panel/uTemplateEdit.h"

namespace {
// Holds no state of its own and passes size and painting to the editor, because the block geometry
// the numbers depend on is reachable only through protected members of QPlainTextEdit.
class TNumberArea : public QWidget {
public:
    explicit TNumberArea(TLineNumberEdit* e) : QWidget(e), FEdit(e) {}
    QSize sizeHint() const override { return {FEdit->NumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* e) override { FEdit->PaintNumbers(e); }

private:
    TLineNumberEdit* FEdit;
};
} // namespace

TLineNumberEdit::TLineNumberEdit(QWidget* parent) : QPlainTextEdit(parent), FArea(new TNumberArea(this))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The number of digits can change with the number of lines, for example from 99 to 100, so the
    // margin is set anew.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(NumberAreaWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& r, int dy) {
        // A scroll moves the pixels already painted; otherwise just the strip beside the changed
        // text is repainted.
        if (dy) FArea->scroll(0, dy);
        else FArea->update(0, r.y(), FArea->width(), r.height());
    });
    setViewportMargins(NumberAreaWidth(), 0, 0, 0);
}

int TLineNumberEdit::NumberAreaWidth() const
{
    // 120 lines need three digits, so the width is 8 pixels plus three times the width of a "9".
    const int Digits = QString::number(std::max(1, blockCount())).size();
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * Digits;
}

void TLineNumberEdit::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    FArea->setGeometry(QRect(cr.left(), cr.top(), NumberAreaWidth(), cr.height()));
}

void TLineNumberEdit::PaintNumbers(QPaintEvent* e)
{
    QPainter p(FArea);
    p.fillRect(e->rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock b = firstVisibleBlock();
    // The offset turns document coordinates into those of the viewport, so each number lines up
    // with its block. Painting starts at the first visible block and stops below the area to be
    // redrawn, which keeps long files quick.
    int top = qRound(blockBoundingGeometry(b).translated(contentOffset()).top());
    while (b.isValid() && top <= e->rect().bottom()) {
        const int h = qRound(blockBoundingRect(b).height());
        if (b.isVisible())
            p.drawText(0, top, FArea->width() - 4, fontMetrics().height(), Qt::AlignRight,
                       QString::number(b.blockNumber() + 1));
        top += h;
        b = b.next();
    }
}

TfrmEditor::TfrmEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmEditor");
    resize(600, 500);
    Memo = new TLineNumberEdit(this);
    Memo->setObjectName("Memo");
    QFont f("Monospace");
    f.setStyleHint(QFont::TypeWriter);
    Memo->setFont(f);
    btnSave = new QPushButton(this);
    btnSave->setObjectName("btnSave");
    btnClose = new QPushButton(this);
    btnClose->setObjectName("btnClose");
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(btnSave);
    h->addWidget(btnClose);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Memo);
    v->addLayout(h);
    connect(btnSave, &QPushButton::clicked, this, &TfrmEditor::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmEditor::reject);
    LoadLanguageRes();
}

void TfrmEditor::LoadLanguageRes()
{
    btnSave->setText(QString::fromStdString(templ::rsBtnSave));
    btnClose->setText(QString::fromStdString(templ::rsBtnClose));
}

bool TfrmEditor::ShowQisFile(const std::string& sFileName)
{
    FsFileName = sFileName;
    setWindowTitle(QString::fromStdString(sFileName));
    std::ifstream in(sFileName, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string Text;
    // CR is dropped here and put back before each LF when saving, so "a\r\nb" is edited as "a\nb"
    // and the line ends do not double.
    for (char c : ss.str())
        if (c != '\r') Text += c;
    Memo->setPlainText(QString::fromStdString(Cp1252ToUtf8(Text)));
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    btnClose->setFocus();
    return exec() == QDialog::Accepted;
}

void TfrmEditor::btnSaveClick()
{
    // accept() is reached only after the file has been written. On an exception the message is
    // shown and the dialog stays open with the text, so the user can try again; the exception must
    // not leave a slot called by Qt.
    try {
        // Settings files are written with CR LF line ends throughout the suite.
        std::string Text = Utf8ToCp1252(Memo->toPlainText().toStdString());
        std::string Out;
        for (char c : Text) {
            if (c == '\n') Out += "\r\n";
            else Out += c;
        }
        templ::SaveWithBackup(FsFileName, Out);
        accept();
    } catch (const std::exception& e) {
        QirDlg.ShowErrMsg(e.what());
    }
}
