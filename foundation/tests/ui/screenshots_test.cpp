// Pictures of every dialog for a person to look at (xvfb-run with
// QIR_SCREENSHOT_DIR set); nothing is asserted about their looks.
#include "foundation/ui/uDateTimeInput.h"
#include "foundation/ui/uInfoForm.h"
#include "foundation/ui/uMyOvcTCColor1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "UiTestHelpers.h"

#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Takes a PNG of one dialog after another and saves each under gDir. A modal dialog call blocks
// until its window closes, so ShootModal has to be armed before the call it belongs to; its hook
// then grabs the window and rejects it, which lets the test go on. The last picture is of a plain
// form that does not block, so it goes straight to Shoot.
QString gDir;

void Shoot(QWidget* w, const char* name)
{
    QApplication::processEvents();
    w->grab().save(gDir + "/" + name + ".png");
}

// Photographs the next modal window, then closes it.
void ShootModal(const char* name)
{
    WhenModal([name](QWidget* w) {
        // The delay gives the dialog's own loop time to show and paint it; with w as context, the
        // shot is dropped if the window is destroyed first.
        QTimer::singleShot(300, w, [w, name] {
            Shoot(w, name);
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
    });
}

} // namespace

TEST(Screenshots, EveryDialog)
{
    gDir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (gDir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    std::string s;
    ShootModal("msgbox_confirm");
    QirDlg.ShowMsgBox("Sollen die Daten gespeichert werden?", mtConfirmation, mbYesNoCancel, mbNo);
    ShootModal("msgbox_error");
    QirDlg.ShowErrMsg("Kann seriellen Port nicht öffnen !");
    ShootModal("open_qir");
    QirDlg.OpenQirFile("/tmp/", s);
    ShootModal("save_csv");
    QirDlg.SaveCsvFile("/tmp/export.csv", false, s);
    ShootModal("select_dir");
    QirDlg.SelectDir("Datenverzeichnis", "/tmp", s);
    TColor c;
    ShootModal("select_color");
    QirDlg.SelectColor(255, c);
    double t = 90061.5;
    ShootModal("time_input");
    ShowTimeInput(QPoint(100, 100), t);
    t = 3600;
    ShootModal("interval_input");
    ShowIntervalInput(QPoint(100, 100), t);
    t = 0;
    ShootModal("date_input");
    ShowDateInput(QPoint(100, 100), 41039.5, t);
    ShootModal("info_form");
    TInfoForm().exec();

    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* ok = new TValidateEdit(&form);
    ok->SetMode(vmFloat);
    ok->SetFloatValue(12.5);
    auto* bad = new TValidateEdit(&form);
    bad->SetMode(vmUnsigned);
    bad->SetIntValue(-5);
    auto* model = new QStandardItemModel(3, 2, &form);
    for (int r = 0; r < 3; ++r) {
        model->setData(model->index(r, 0), QString("Kanal %1").arg(r + 1));
        // One byte per row: 0x0000FF, 0x00FF00, then 0xFF0000.
        model->setData(model->index(r, 1), uint(0x0000FF << (8 * r)), Qt::EditRole);
    }
    auto* table = new QTableView(&form);
    auto* cell = new TMyTCColor(&form);
    table->setModel(model);
    // The view does not take ownership of a delegate; the form does, as its parent.
    table->setItemDelegateForColumn(1, cell);
    lay->addWidget(ok);
    lay->addWidget(bad);
    lay->addWidget(table);
    form.resize(320, 240);
    form.show();
    // Opens the editor on the middle row (0x00FF00), so the picture shows the colour cell while it
    // is being edited.
    table->edit(model->index(1, 1));
    Shoot(&form, "validate_and_colour_cell");
}
