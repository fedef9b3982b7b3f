#pragma once
// Printing and picture export of the viewer's chart: the chart printed on the
// current printer into the page rectangle its margins give, the printer's
// orientation taken from and given back to the display settings, the preview
// page of the main window, and the chart written as BMP, PNG, JPEG or SVG.
#include "foundation/ui/uReportWindow.h"
#include "viewer/DataBase.h"
#include "viewer/PictureFile.h"

#include <QWidget>
#include <functional>
#include <string>

class QByteArray;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QRadioButton;
class TQirChart;

extern TResString rsPrintPreviewProperties; // "&Eigenschaften"
extern TResString rsPrintPreviewPrint;      // "Dru&cken"
extern TResString rsPrintPreviewProportional; // "&proportional"
extern TResString rsPrintPreviewOrientation;  // "&Orientierung"
extern TResString rsPrintPreviewPortrait;     // "&Hochformat"
extern TResString rsPrintPreviewLandscape;    // "&Querformat"
extern TResString rsPrintPreviewMargins;      // "&Rand (in %)"

// The printer of the program (ProgramPrinter()).
QPrinter& ViewerPrinter();

// Margins in percent that centre a picture of ChartW x ChartH on a page of
// W x H with its own proportions.
TRect ProportionalMargins(int W, int H, int ChartW, int ChartH);

// Draws the chart, laid out as at its screen size, stretched into the
// rectangle (device pixels) of the painter's device; turned: a quarter turn to
// the left, in proportion, centred in the rectangle.
void DrawChart(QPainter& Painter, TQirChart& Chart, const QRectF& Target, bool bTurned = false);

// Prints the chart on Printer (one page; a printer or a PDF writer). False
// when the device cannot be used; the job is ended in every case.
bool PrintChart(QPagedPaintDevice& Printer, TQirChart& Chart, TDataBase& db);

// Prints the chart on the program's printer (foundation's PrintOnProgramPrinter:
// without a system printer each print asks for its PDF file, proposing the
// measurement file's name with ".pdf"); an error box when it fails.
void PrintChartJob(TQirChart& Chart, TDataBase& db);

// Printer orientation from the settings' landscape flag, and back.
void ApplyOrientation(QPrinter& Printer, const TDataBase& db);
void StoreOrientation(const QPrinter& Printer, TDataBase& db);

// Writes the chart at its screen size as a picture of the kind Kind
// (viewer/PictureFile.h; JPEG at quality 100) under the name sFile. The file
// appears complete or not at all. False with the reason in sError.
bool ExportChart(TQirChart& Chart, const std::string& sFile, std::string& sError,
                 TChartPicture Kind = ckByExtension);

// Work page 2 of the main window: the preview of the chart print with the
// printer box, the printer set-up, orientation, margins and proportional print.
class TPrintPreviewPage : public QWidget {
    Q_OBJECT
public:
    TPrintPreviewPage(TQirChart& Chart, TDataBase& db, QWidget* Parent = nullptr);

    // Entering the page: orientation from the settings, controls and preview
    // refreshed.
    void Enter();
    void UpdatePreview();
    QPrintPreviewWidget* Preview() const { return FPreview; }

    // "Dru&cken" printed (true) and "&Zurück": the window goes back to its chart.
    std::function<void()> OnBack;
    // A setting of the file changed.
    std::function<void()> OnModified;

private:
    void FillControls();
    void MarginChanged();
    void Properties();

    TQirChart& FChart;
    TDataBase& FDataBase;
    QPrintPreviewWidget* FPreview = nullptr;
    QComboBox* FPrinterBox = nullptr;
    QCheckBox* FProportional = nullptr;
    QRadioButton* FPortrait = nullptr;
    QRadioButton* FLandscape = nullptr;
    QLineEdit* FMargin[4] = {}; // top, left, right, bottom
    bool FFilling = false;
};
