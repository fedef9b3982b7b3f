#pragma once
// One-line entry of a number or a text that only lets through the keys of its
// mode, checks its text on Enter and when it loses the focus, and shows the
// verdict as its background colour. The owner may add its own check.
// Its maximum length bounds what the user types, pastes or drops; a text set
// from code is kept whole, so a stored value longer than the field was sized
// for is shown, and written back, as it is.
#include <QColor>
#include <QLineEdit>
#include <functional>
#include <string>

enum TValidateMode { vmString = 0, vmFloat = 1, vmSigned = 2, vmUnsigned = 3 };

class TValidateEdit;
// The owner's check: may rewrite sText (then sets bChange) and overrule bValid.
using TValidInputEvent = std::function<void(TValidateEdit* Sender, std::string& sText, bool& bChange, bool& bValid)>;

class TValidateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TValidateEdit(QWidget* parent = nullptr);

    TValidateMode Mode() const { return FMode; }
    void SetMode(TValidateMode m) { FMode = m; }
    QColor ColorOk() const { return FColorOk; }
    void SetColorOk(const QColor& c) { FColorOk = c; }
    QColor ColorError() const { return FColorError; }
    void SetColorError(const QColor& c) { FColorError = c; }
    TValidInputEvent OnValidInput;

    // Checks the text by the mode, then by OnValidInput; colours the box.
    bool IsValid();
    // The box shows no verdict (the colour of a valid one) until it is checked again.
    void ClearVerdict() { ShowVerdict(true); }

    // The text as a number (0 when it is none); setting writes the text and checks it.
    double FloatValue() const;
    void SetFloatValue(double v);
    int IntValue() const;
    void SetIntValue(int v);

    // The longest text the user can make by typing, pasting or dropping (Qt's
    // own limit stays unlimited: it would cut texts set from code). Shadows
    // QLineEdit's pair, so calls through a TValidateEdit get this meaning.
    int maxLength() const { return FMaxLength; }
    void setMaxLength(int Len);
    // As QLineEdit's, and a text longer than the maximum length shows its start.
    void setText(const QString& Text);
    // Inserts Text at the cursor as user input: as much of it as the maximum
    // length leaves room for; nothing when none of it fits or the box is read-only.
    void InsertTyped(const QString& Text);
    // The clipboard's text, inserted as user input.
    void Paste();

    // The program's decimal separator, FormatSettings.DecimalSeparator ('.' once
    // the fixed formats are applied; the user's in programs that keep his formats).
    static char DecimalSeparator();
    static void SetDecimalSeparator(char c);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void ShowVerdict(bool bValid);
    // How many characters user input may add where the selection is.
    int Room() const;
    int FMaxLength = 32767; // QLineEdit's own default
    TValidateMode FMode = vmString;
    QColor FColorOk = Qt::white;
    QColor FColorError = Qt::red;
};

// Text conversions with the program's decimal separator, as the box uses them.
bool TryTextToFloat(const std::string& s, double& v);
bool TryTextToInt(const std::string& s, int& v);
// FloatToStr with the program's settings: the general form with up to 15
// significant digits ("0.1", "1E20", "1.52590218966964E-5").
std::string FloatToText(double v);
