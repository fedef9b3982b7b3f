/*
 * Returns the rows of one table, the CSV converter window's, through AddRows.
 */
#include "programs/suite_texts/SuiteRows.h"

#include "tools/qir2csv/ui/uMain.h"

namespace suitetexts {

std::vector<TSuiteRow> SuiteRows()
{
    std::vector<TSuiteRow> r;
    AddRows(r, Qir2CsvLanguageTable());
    return r;
}

} // namespace suitetexts
