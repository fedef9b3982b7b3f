/*
 * Builds the widgets of two dialogs in code and connects their buttons. The threshold dialog asks
 * a stored callable for its unit at each Execute, so it is not tied to one model class, and hands
 * a number back only after OK has passed the validity check. The help window paints both housing
 * pictures once, at construction, and afterwards only switches which of them is visible. It is
 * non-modal, and its button hides it instead of ending it.
 */
#include "setup/common/ui/uShock.h"
#include "setup/common/ui/uSetupWidgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "device/uQir.h"
#include "foundation/uFormat.h"
#include "setup/common/ui/uSetupHelperTexts.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}

// The lambda holds Model by reference and is called later, in Execute, so the model must outlive
// the dialog.
TfrmShock::TfrmShock(TQir& Model, QWidget* MainForm)
    : TfrmShock([&Model] { return Model.GetChUnit(2); }, rsShockCaption, MainForm)
{
}

// Only the address of Caption is kept. It must stay valid as long as the dialog, because
// LoadLanguageRes reads the title through it again at each call.
TfrmShock::TfrmShock(std::function<std::string()> Unit, const TResString& Caption, QWidget* MainForm)
    : QDialog(MainForm), FUnit(std::move(Unit)), FCaption(&Caption)
{
    setObjectName("frmShock");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet("background: palette(window);");
    Memo1->setMinimumSize(320, 60);
    Memo1->setMaximumHeight(70);
    Label1 = new QLabel(this);
    Label2 = new QLabel("+/-", this);
    Label3 = new QLabel(this);
    vdtLevel = setupui::Named<TValidateEdit>(this, "vdtLevel");
    vdtLevel->SetMode(vmFloat);
    btnOK = setupui::Named<QPushButton>(this, "btnOK");
    btnCancel = setupui::Named<QPushButton>(this, "btnCancel");
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Label2);
    row->addWidget(vdtLevel);
    row->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Memo1);
    v->addLayout(row);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadLanguageRes();
    // The start value 2 is set here and not in Execute, so a second Execute opens with the text
    // left in the field.
    vdtLevel->setText(Q(FormatFloat("0.000", 2)));
}

void TfrmShock::LoadLanguageRes()
{
    setWindowTitle(Q(*FCaption));
    Memo1->setPlainText(Q(rsShockNote));
    Label1->setText(Q(rsShockLimit));
    btnOK->setText("OK");
    btnCancel->setText(Q(rsCalCancel));
}

bool TfrmShock::Execute(double& Level)
{
    LoadLanguageRes();
    Label3->setText(Q(FUnit()));
    if (exec() != QDialog::Accepted) return false;
    Level = vdtLevel->FloatValue();
    return true;
}

void TfrmShock::btnOKClick()
{
    // With an invalid entry nothing happens and the dialog stays open. Execute can therefore read
    // FloatValue after Accepted without a check of its own.
    if (vdtLevel->IsValid()) accept();
}

namespace {

// The housing seen from above with the three axes; W is the wall-mounted
// housing (upright), S the standard one (flat).
QPixmap AxisPicture(bool bWall)
{
    QPixmap pm(360, 300);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(220, 220, 230));
    const QRect box = bWall ? QRect(130, 40, 100, 200) : QRect(80, 90, 200, 110);
    p.drawRoundedRect(box, 12, 12);
    // The arrows start here: the flat box gives (179, 144), so the tip of X lies at 319, inside
    // the 360 pixels of width.
    const QPoint c = box.center();
    auto arrow = [&](QPoint to, const QString& name, QColor col) {
        p.setPen(QPen(col, 3));
        p.drawLine(c, to);
        // The line runs from the tip back to the centre, so a keeps the tip as its fixed start
        // when length and angle change. For X the angle is 180 degrees and the two barbs point to
        // 205 and 155.
        QLineF l(to, c);
        QLineF a = l;
        a.setLength(12);
        a.setAngle(l.angle() + 25);
        p.drawLine(a);
        a.setAngle(l.angle() - 25);
        p.drawLine(a);
        p.setFont(QFont("Sans", 14, QFont::Bold));
        p.drawText(to + QPoint(6, -6), name);
    };
    arrow(c + QPoint(140, 0), "X", Qt::red);
    arrow(c + QPoint(0, -130), "Y", QColor(0, 128, 0));
    // Z stands at right angles to the picture, so it gets a circle with a dot instead of an arrow.
    p.setPen(QPen(Qt::blue, 3));
    p.drawEllipse(c, 10, 10);
    p.drawPoint(c);
    p.setFont(QFont("Sans", 14, QFont::Bold));
    p.drawText(c + QPoint(14, 24), "Z");
    p.setPen(Qt::black);
    p.setFont(QFont("Sans", 10));
    p.drawText(QRect(0, 270, 360, 30), Qt::AlignCenter, bWall ? "QirPeW" : "QirPeS");
    return pm;
}

} // namespace

TfrmAxisHelp::TfrmAxisHelp(QWidget* MainForm) : QDialog(MainForm)
{
    setObjectName("frmAxisHelp");
    setModal(false);
    setMinimumSize(300, 300);
    Image1 = new QLabel(this);
    Image1->setPixmap(AxisPicture(false));
    Image1->setScaledContents(true);
    Image2 = new QLabel(this);
    Image2->setPixmap(AxisPicture(true));
    Image2->setScaledContents(true);
    ComboBox1 = setupui::Named<QComboBox>(this, "ComboBox1");
    ComboBox1->addItems({"QirPeS", "QirPeW"});
    Button1 = setupui::Named<QPushButton>(this, "Button1", "OK");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ComboBox1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Image1, 1);
    v->addWidget(Image2, 1);
    v->addLayout(bottom);
    setWindowTitle(Q(rsAxisCaption));
    ComboBox1->setCurrentIndex(0);
    // The signal is connected only below, so this direct call hides the second picture at the
    // start.
    ComboBox1Change();
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, &QWidget::hide);
}

void TfrmAxisHelp::ComboBox1Change()
{
    // An index other than 1, also -1 for no selection, shows the first picture.
    const bool second = ComboBox1->currentIndex() == 1;
    Image2->setVisible(second);
    Image1->setVisible(!second);
}
