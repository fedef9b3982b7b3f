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

template <class TThreadClass>
TReaderProgram Program(const std::string& sName, TValidQirClasses ValidClasses, bool bAccelerationNote)
{
    TReaderProgram p;
    p.sProgramTitle = sName + " Reader  ";
    p.sAppTitle = sName + " Reader ";
    p.ValidClasses = std::move(ValidClasses);
    p.bAccelerationNote = bAccelerationNote;
    p.CreateReaderThread = ReaderThreadOf<TThreadClass>;
    p.CreateSaveThread = SaveThreadOf;
    return p;
}

} // namespace

TReaderProgram QirTaReaderProgram() { return Program<TReaderCommThreadQirTa>("QirTa", {{0x6606, 0, 0}}, true); }

TReaderProgram QirPeReaderProgram()
{
    // QirRi loggers ($6603, $6604) may be chosen; READ INFO refuses them.
    return Program<TReaderCommThreadQirPe>("QirPeB", {{0x6601, 0x0001, 0x05FF}, {0x6603, 0, 0}, {0x6604, 0, 0}}, false);
}

TReaderProgram QirSuReaderProgram() { return Program<TReaderCommThreadQirTa>("QirSu", {{0x6607, 0, 0}}, true); }
