#pragma once
// The choices of the card reader's wizard that are plain computation, shared by
// the window and the test driver: the recording's model, its start time text,
// the proposed output name, the size limit and the time window of a save.
#include "readers/card/uCardData.h"

#include "foundation/uFiles1V1.h"

#include <cstdint>
#include <string>

class TQir;
class TQirList;

namespace card {

// "Maximum": 4,294,967,280 rows (records) per file.
constexpr uint32_t cMaxFileLimit = 0xFFFFFFF0u;
constexpr uint32_t cMinFileLimit = 10000;

// Empties the list and adds the model of the recording's class, chosen by its
// PC-interface version, with the recording's identity; EQir 30 when the model
// does not know that version.
TQir* CreateCardModel(TQirList& Models, const TCardRecord& Rec);

// 2000-01-01 + the recording's first time, as date and long time.
std::string CardRecordStartText(const TCardRecord& Rec);

// Folder/<sQir><SN>_yymmdd_hhnnss<ext>, or the first free name with "_1" .. "_99".
TFileNameEx ProposeCardFileName(const TCardRecord& Rec, uint32_t SN, const std::string& Folder,
                                const std::string& Ext, const std::string& sQir);

// The limit of rows (records) per file: Maximum, or the user's value but at
// least 10000.
uint32_t CardFileLimit(bool bMaximum, uint32_t User);

// The time window of a save from the begin and end boxes (seconds after the
// first sample) and the samples' first and last time (ticks): TimeMode 0 when
// it covers everything.
struct TCutWindow {
    int TimeMode = 0;
    int64_t Start = 0;
    int64_t End = 0;
};
TCutWindow CutTimeWindow(double BeginSeconds, double EndSeconds, int64_t TMin, int64_t TMax);

} // namespace card
