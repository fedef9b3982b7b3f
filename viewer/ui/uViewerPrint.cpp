// The main window's print, preview, report and picture export commands.
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "viewer/Report.h"
#include "viewer/ui/uPrintChart.h"
#include "viewer/ui/uQirChart.h"
#include "viewer/ui/uReport.h"
#include "viewer/ui/uViewCalc.h"
#include "viewer/ui/uViewerMain.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedWidget>

#include <algorithm>

void TForm1::ConnectPrintCommands()
{
    connect(spbPrint, &QAction::triggered, this, &TForm1::GUI_PrintChart);
    connect(menFilePrint, &QAction::triggered, this, &TForm1::GUI_Print);
    connect(menFilePrintPreview, &QAction::triggered, this, &TForm1::GUI_PrintPreview);
    connect(menFilePrintReport, &QAction::triggered, this, &TForm1::GUI_PrintReport);
    connect(menFileExportBmp, &QAction::triggered, this, [this] { GUI_ExportPicture(false); });
    connect(menFileExportJpg, &QAction::triggered, this, [this] { GUI_ExportPicture(true); });
}

void TForm1::GUI_PrintChart()
{
    // The print uses the printer's orientation as it is; the settings'
    // orientation applies to the next print.
    PrintChartJob(*FChart, *FDataBase);
    ApplyOrientation(ViewerPrinter(), *FDataBase);
}

void TForm1::GUI_Print()
{
    QPrinter& pr = ViewerPrinter();
    ApplyOrientation(pr, *FDataBase);
    QPrintDialog dlg(&pr, this);
    if (dlg.exec() != QDialog::Accepted) return;
    StoreOrientation(pr, *FDataBase);
    PrintChartJob(*FChart, *FDataBase);
}

void TForm1::GUI_PrintPreview()
{
    if (ShowWorkPage(2)) FPreviewPage->Enter();
}

void TForm1::GUI_PrintReport()
{
    // The report shows the chart as the configuration view's edits make it.
    if (!CfgCommit()) return;
    // The report prints the statistics and limit texts the two windows keep
    // in the settings curves; a window that is not on screen has not followed
    // the view, so it calculates now. Always: its change check sees neither a
    // new file with the same curves and range nor a changed format or limit.
    for (TViewCalcBase* w : {static_cast<TViewCalcBase*>(FViewCalcWnd), static_cast<TViewCalcBase*>(FViewLimitWnd)})
        if (!w->isVisible()) {
            w->Clear();
            w->ReCalc();
        }
    FPrintReport = true;
    HideCalcWindowsOffTheGraph();
    QPrinter& pr = ViewerPrinter();
    const QPageLayout::Orientation old = pr.pageLayout().orientation();
    pr.setPageOrientation(QPageLayout::Portrait);
    {
        TfrmReport report(this);
        report.Execute(geometry(), FViews->currentIndex() == 1 ? repTable : repGraphic, *FDataBase, *FChart);
    }
    pr.setPageOrientation(old);
    FPrintReport = false;
    SetBusy(true);
}

void TForm1::GUI_ExportPicture(bool bJpeg)
{
    const std::string base = FDataBase->sFilename().empty() ? RegCommon.sRegFileDir : FDataBase->sFilename();
    // The entries of each dialog and the picture each of them writes.
    static const TChartPicture bitmapKinds[] = {ckBmp, ckPng, ckSvg};
    static const TChartPicture jpegKinds[] = {ckJpeg};
    const TChartPicture* kinds = bJpeg ? jpegKinds : bitmapKinds;
    const int count = bJpeg ? 1 : 3;
    TQirDlg::TSaveType type;
    type.Name = [&](const std::string& sFile, int Index) {
        return PictureFileName(sFile, kinds[std::clamp(Index, 0, count - 1)]);
    };
    std::string file;
    if (!QirDlg.SaveFile("", ReplaceFileExt(base, bJpeg ? ".jpg" : ".bmp"),
                         bJpeg ? "JPEG (*.jpg)|*.jpg" : "Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png|SVG (*.svg)|*.svg",
                         false, type, file))
        return;
    SetBusy(true);
    QApplication::processEvents();
    std::string err;
    // The chosen entry decides the picture, whatever the name's extension.
    if (!ExportChart(*FChart, file, err, kinds[std::clamp(type.Index, 0, count - 1)])) QirDlg.ShowErrMsg(err);
}
