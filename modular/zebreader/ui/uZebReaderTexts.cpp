// The two-language text table of QirZeb_reader: the QirKa reader's rows (the
// frame's, the error texts and those of its record and details lists), then
// the Zeb reader's own.
#include <iterator>
#include <vector>

#include "modular/zebreader/ui/uMainZeb.h"

namespace {

using language1v1::TLanguageRes;

const TLanguageRes cOwnRows[] = {
    {&zebreader::rsBaud9600, "Verwende Baudrate 9600 ..", "Using baud rate 9600 .."},
    {&zebreader::rsBaud115200, "Verwende Baudrate 115200 ..", "Using baud rate 115200 .."},
    {&zebreader::rsBaudCalibration, "Kalibrierung der Baudrate: Schritt %s/25 ..",
     "Calibrating the baud rate: step %s/25 .."},
    {&zebreader::rsCbxMultipleZeb, "mehrere QIR auslesen", "read several QIR"},
};

} // namespace

std::span<const language1v1::TLanguageRes> ZebReaderLanguageTable()
{
    static const std::vector<language1v1::TLanguageRes> rows = [] {
        std::vector<language1v1::TLanguageRes> r(QirKaReaderLanguageTable().begin(), QirKaReaderLanguageTable().end());
        r.insert(r.end(), std::begin(cOwnRows), std::end(cOwnRows));
        return r;
    }();
    return rows;
}
