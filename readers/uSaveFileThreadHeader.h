#pragma once
// The header blocks of a reader's measurement file, for the models of QirPe
// and QirTa/QirSu (same field names): blocks 1, [14], 2, 3, 13, 5, 15, 6, 7,
// 11, 12, each with one entry per buffer of the save list in list order taken
// from the buffer's own model (several loggers may share one file). A buffer
// of another model class gets empty entries where its model has no field.
#include "datafile/uDataFile1V0.h"
#include "device/uBufferData.h"
#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uWinTools1V4.h"

#include <functional>
#include <string>

namespace readers {

// The program file as the Windows suite stores it: name with ".exe", no folder.
using ::StoredProgramName;

template <class TModel, class FName>
void WriteSmallLoggerHeader(TDataFile& f, TBufferDataList& list, int64_t StartTime, const std::string& sQir,
                            bool bValidated, const std::string& ProgramFile, FName LoggerName)
{
    const int n = list.Count();
    auto each = [&](Word type, const std::function<void(TBufferData&, TModel*)>& write) {
        f.NewBlock(type);
        for (int k = 0; k < n; ++k) {
            TBufferData& b = *list.GetItem(k);
            write(b, dynamic_cast<TModel*>(b.LinkQir()));
        }
        f.WriteBlock();
    };

    WriteCreatorBlock(f, ProgramFile);
    if (bValidated) {
        f.NewBlock(btValidated);
        for (int i = 0; i < 4; ++i) f.WriteLongint(0);
        f.WriteString("");
        f.WriteBlock();
    }
    f.NewBlock(btStart);
    f.WriteDouble(TicksToDays(StartTime));
    f.WriteBlock();

    each(btModule, [&](TBufferData& b, TModel*) {
        f.WriteString(sQir + std::to_string(b.LinkQir() ? b.LinkQir()->SN : 0));
    });
    each(btLoggerName, [&](TBufferData&, TModel* m) { f.WriteString(m ? LoggerName(*m) : std::string()); });
    each(btClassVersion, [&](TBufferData& b, TModel*) {
        f.WriteWord(b.LinkQir() ? b.LinkQir()->ID_CLASS : 0);
        f.WriteWord(b.LinkQir() ? b.LinkQir()->ID_VER : 0);
    });
    each(btClockDiff, [&](TBufferData&, TModel* m) { f.WriteDouble(m ? double(m->DIFFTIME) : 100000.0); });
    each(btChannel, [&](TBufferData& b, TModel*) {
        f.WriteString(b.LinkQir() ? b.LinkQir()->GetChName(uint8_t(b.Channel())) : std::string());
    });
    each(btUnit, [&](TBufferData& b, TModel*) {
        f.WriteString(b.LinkQir() ? b.LinkQir()->GetChFileUnit(uint8_t(b.Channel())) : std::string());
    });
    each(btLimits, [&](TBufferData& b, TModel* m) {
        TLimitRec l;
        constexpr size_t nLimits = sizeof(m->LIMITS) / sizeof(m->LIMITS[0]);
        if (m && b.Channel() < nLimits) l = m->LIMITS[b.Channel()];
        if (!l.READ) l.AL = l.RL = 0;
        const bool on = l.AL != 0 || l.RL != 0;
        f.WriteWord(on ? l.AL : 0);
        f.WriteWord(on ? l.RL : 0);
        f.WriteSingle(on ? l.VALUE1 : 0.0f);
        f.WriteSingle(on ? l.VALUE2 : 0.0f);
    });
    each(btCalibration, [&](TBufferData& b, TModel* m) {
        const uint32_t ch = b.Channel();
        const bool rh = m && ch == 5 && m->CAL_RH;
        const bool t = m && ((ch == 7 && m->CAL_T) || (ch == 6 && !m->CAL_T && m->CAL_T_RH));
        if (!rh && !t) {
            f.WriteWord(0);
            f.WriteString("");
            f.WriteDouble(0);
            for (int i = 0; i < 4; ++i) f.WriteSingle(0);
            return;
        }
        f.WriteWord(1);
        f.WriteString(m->CAL_INFO);
        f.WriteDouble(m->CAL_DATE);
        if (rh) {
            f.WriteSingle(m->CAL_RH_ACT_LO);
            f.WriteSingle(m->CAL_RH_SET_LO);
            f.WriteSingle(m->CAL_RH_ACT_HI);
            f.WriteSingle(m->CAL_RH_SET_HI);
        } else {
            f.WriteSingle(m->CAL_T_ACT_LO);
            f.WriteSingle(m->CAL_T_SET_LO);
            f.WriteSingle(m->CAL_T_ACT_HI);
            f.WriteSingle(m->CAL_T_SET_HI);
        }
    });
}

} // namespace readers
