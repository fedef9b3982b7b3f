#include "modular/zebreader/ui/uMainZeb.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "modular/reader/uReaderFiles.h"
#include "modular/reader/uSaveFileThread.h"
#include "modular/zebreader/uZebReaderCommThread.h"
#include "modular/zebreader/uZebReaderFiles.h"

namespace zebreader {

TResString rsBaud9600("Verwende Baudrate 9600 ..");
TResString rsBaud115200("Verwende Baudrate 115200 ..");
TResString rsBaudCalibration("Kalibrierung der Baudrate: Schritt %s/25 ..");
TResString rsCbxMultipleZeb("mehrere QIR auslesen");

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TfrmMain::TfrmMain(TReaderProgram Program, QWidget* parent) : modular::TfrmMain(std::move(Program), parent)
{
    // The QirKa window's output-manager note and single-logger mode do not
    // apply: several loggers can be read one after the other.
    lblOutput->hide();
    // The details list is not offered here: its box stays hidden.
    cbxInfoDetails->hide();
    cbxMultipleQir->setObjectName("cbxMultipleZeb");
    if (!IsValidatedBuild) {
        cbxMultipleQir->setChecked(RegReader.MultipleQir);
        cbxMultipleQir->show();
    }
    LoadLanguageRes();
}

TfrmMain::~TfrmMain() { WaitForThreads(); }

void TfrmMain::LoadLanguageRes()
{
    modular::TfrmMain::LoadLanguageRes();
    cbxMultipleQir->setText(Q(rsCbxMultipleZeb));
}

void TfrmMain::OnMessage(const TMessage& m)
{
    if (m.Msg == WM_COMM_THREAD && m.wParam == tmBAUDRATE) {
        // The high word selects the text: 9600 and 0 the slow line, 115200
        // and $10000 the fast one, $20000 + n calibration step n.
        switch (m.lParam >> 16) {
        case 0: lblBaudrate->setText(Q(rsBaud9600)); break;
        case 1: lblBaudrate->setText(Q(rsBaud115200)); break;
        case 2:
            lblBaudrate->setText(Q(Format(LoadResText(rsBaudCalibration), {std::to_string(m.lParam & 0xFFFF)})));
            break;
        default: break;
        }
        return;
    }
    modular::TfrmMain::OnMessage(m);
}

// ---- reading ----

void TfrmMain::InfoJobStarts() { Moduls().LastValidZeb = Moduls().Count(); }

void TfrmMain::StartReaderJob(int Job)
{
    bKeep9600 = F9600;
    auto* t = new TReaderCommThread(FHandle, ReportPoster(), FsPort);
    t->FamilyWord = RegCommon.sQir;
    KeepThread(t, FReaderCommThread);
    t->Start(Job, &Moduls());
}

bool TfrmMain::FurtherLogger() const { return Moduls().Count() > 1; }

bool TfrmMain::NewestLoggerReadBefore() const
{
    return zebreader::NewestLoggerReadBefore(Moduls());
}

int TfrmMain::SameStartRecord() const { return zebreader::SameStartRecord(Moduls()); }

void TfrmMain::SelectSameStartRecord(int Index)
{
    modular::TModuls& m = Moduls();
    if (m.Count() == 0) return;
    if (modular::TRecord* r = m.GetItem(m.Count() - 1)->GetItem(Index)) r->FSelected = true;
}

void TfrmMain::DropNewestLogger()
{
    if (Moduls().Count() > 0) Moduls().Delete(Moduls().Count() - 1);
}

void TfrmMain::DropIncompleteLoggers()
{
    modular::TModuls& m = Moduls();
    while (m.Count() > 0 && m.Count() > m.LastValidZeb) m.Delete(m.Count() - 1);
}

bool TfrmMain::LoggersHeld() const { return Moduls().Count() > 0; }

std::string TfrmMain::LoggerRead()
{
    const modular::TModuls& m = Moduls();
    return m.Count() > 0 ? m.GetItem(m.Count() - 1)->FID_Name : std::string();
}

bool TfrmMain::MultipleMode() const { return cbxMultipleQir->isChecked(); }

// ---- saving ----

void TfrmMain::PlanReadOut()
{
    PlanZebFiles(Moduls(), Files(), MultipleMode(), [] { QCoreApplication::processEvents(); });
}

void TfrmMain::SaveThreadCreated(modular::TSaveFileThread& Thread)
{
    Thread.bClockDifferenceBlock = true;
    Thread.bLoggerNameBlock = true;
}

std::string TfrmMain::FileNameText() const { return Files().FQirSN; }

std::vector<TAfterSaveProgram> TfrmMain::ProgramsAfterSave() const
{
    // Only the converter and the viewer: there is no output manager here.
    const int mode = RegReader.OutputMode;
    if (mode < 1 || mode > 3) return {};
    return modular::TfrmMain::ProgramsAfterSave();
}

} // namespace zebreader

TReaderProgram ZebReaderProgram()
{
    TReaderProgram p;
    p.sProgramTitle = "ZEB Reader  ";
    p.sAppTitle = "ZEB Reader ";
    // Every Zeb class the reader reads, the class-102 logger ($6600) included:
    // the port box lists only what this table accepts.
    p.ValidClasses = {{0x6400, 0, 0}, {0x6500, 0, 0}, {0x6600, 0, 0}};
    p.sReadAtOnce = "y";
    return p;
}

::TReaderFrame* CreateZebReaderWindow(TReaderProgram Program) { return new zebreader::TfrmMain(std::move(Program)); }
