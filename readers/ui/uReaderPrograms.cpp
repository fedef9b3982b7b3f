// The three readers of the small loggers: titles, the device classes their
// port search accepts, their reader thread and the save thread of the logger.
#include "readers/ui/uMain.h"
#include "readers/uReaderCommThreadQirPe.h"
#include "readers/uReaderCommThreadQirTa.h"
#include "readers/uSaveFileThread.h"

namespace {

TSaveFileThread* SaveThreadOf(uint16_t IdClass, HWND hWindow, TAddReport AddReport, TAddReport AddSaveInfo)
{
    return GetSaveFileThreadClass(IdClass)(hWindow, std::move(AddReport), std::move(AddSaveInfo));
}

template <class TThreadClass>
TReaderCommThread* ReaderThreadOf(HWND hWindow, TAddReport AddReport, const std::string& sPort)
{
    return new TThreadClass(hWindow, std::move(AddReport), sPort);
}

} // namespace

TReaderProgram QirTaReaderProgram()
{
    TReaderProgram p;
    p.sProgramTitle = "QirTa Reader  ";
    p.sAppTitle = "QirTa Reader ";
    p.ValidClasses = {{0x6606, 0, 0}};
    p.bAccelerationNote = true;
    p.CreateReaderThread = ReaderThreadOf<TReaderCommThreadQirTa>;
    p.CreateSaveThread = SaveThreadOf;
    return p;
}

TReaderProgram QirPeReaderProgram()
{
    TReaderProgram p;
    p.sProgramTitle = "QirPeB Reader  ";
    p.sAppTitle = "QirPeB Reader ";
    // QirRi loggers ($6603, $6604) may be chosen; READ INFO refuses them.
    p.ValidClasses = {{0x6601, 0x0001, 0x05FF}, {0x6603, 0, 0}, {0x6604, 0, 0}};
    p.bAccelerationNote = false;
    p.CreateReaderThread = ReaderThreadOf<TReaderCommThreadQirPe>;
    p.CreateSaveThread = SaveThreadOf;
    return p;
}

TReaderProgram QirSuReaderProgram()
{
    TReaderProgram p;
    p.sProgramTitle = "QirSu Reader  ";
    p.sAppTitle = "QirSu Reader ";
    p.ValidClasses = {{0x6607, 0, 0}};
    p.bAccelerationNote = true;
    p.CreateReaderThread = ReaderThreadOf<TReaderCommThreadQirTa>;
    p.CreateSaveThread = SaveThreadOf;
    return p;
}
