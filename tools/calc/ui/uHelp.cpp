#include "tools/calc/ui/uHelp.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace calcui {

TResString rsHelpTitle("Hilfe");
TResString rsHelpClose("Schliessen");
TResString rsHelpText(cHelpTextGerman);

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("Form2");
    auto* l = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button1 = new QPushButton(this);
    Button1->setObjectName("Button1");
    l->addWidget(Memo1, 1);
    l->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    resize(640, 420);
}

void TForm2::ShowHelp()
{
    setWindowTitle(QString::fromStdString(rsHelpTitle.Text()));
    Button1->setText(QString::fromStdString(rsHelpClose.Text()));
    Memo1->setPlainText(QString::fromStdString(rsHelpText.Text()));
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
}

} // namespace calcui
