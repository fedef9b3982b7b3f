/*
 * Reads the settings of the active QirPe model from the logger, one group of requests after
 * another, into the model's fields. The channel flags come first because they decide which
 * acceleration and calibration requests follow; a model of another type is left untouched.
 */
#include "readers/uReaderCommThreadQirPe.h"

#include "device/uQirPe.h"
#include "readers/uReaderSettings.h"

using namespace readers;
using namespace qirpe;

void TReaderCommThreadQirPe::ReadSettings()
{
    auto* m = dynamic_cast<TQirPe*>(ModelList().Active());
    if (!m) return;
    const TRequest req = Requester();
    constexpr size_t N = qirpe::cChannels;
    ReadChannelEnables<TQirPe, N>(req, *m, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
    ReadChannelEnables<TQirPe, N>(req, *m, {5, 6, 7, 8, 9}, {5, 6, 7, 8, 9});
    ReadChannelEnables<TQirPe, N>(req, *m, {10, 11, 12, 13, 14}, {10, 11, 12, -1, 14});
    m->CH_EN[13] = false;

    const uint8_t* r = req(8, 6, {0, 0, 0, 0, 0});
    // Bit 15 is dropped: bytes $34 and $92 give $1234.
    m->INT_CFG = T_INT_CFG::FromBits((r[3] | r[4] << 8) & 0x7FFF);

    ReadAnalogInputs(req, *m);
    if (m->CH_EN[2]) {
        const uint8_t smb = req(8, 7, {0, 0, 0, 0, 0})[3];
        m->SMB_CFG.Clear();
        if (smb & 0x01) m->SMB_CFG.Include(cSMB_HIGH_G);
        if (smb & 0x02) m->SMB_CFG.Include(m->IsAcc() == cACC_SMB365 ? cSMB_FAST : cSMB_PEAK);
        // Six pairs: the last pass, i = 5, asks with 12 and fills AccUsr(10) and AccUsr(11).
        for (int i = 0; i < 6; ++i)
            ReadAccAxis(req, static_cast<uint8_t>(2 + 2 * i), *m->AccUsr(2 * i), *m->AccUsr(2 * i + 1));
    }
    m->CAL_RH = m->CAL_T = m->CAL_T_RH = false;
    // Without the extended settings the method ends here with the three calibration flags false;
    // name, date and info keep their values.
    if (!m->IsExtended()) return;
    ReadCalFlags(req, *m);
    if (m->CH_EN[5])
        ReadCalPoints(req, 5, 100.0, m->CAL_RH_SET_LO, m->CAL_RH_ACT_LO, m->CAL_RH_SET_HI, m->CAL_RH_ACT_HI);
    if (m->CH_EN[7] || m->CH_EN[6]) {
        // The temperature points live on channel 7 also when only channel 6 is there.
        const TT_MODE mode = m->GetTMode();
        const bool asIs = m->CH_EN[7] && (mode == cT_LIGHT || mode == cT_THERMO1 || mode == cT_THERMO4);
        ReadCalPoints(req, 7, asIs ? 1.0 : 100.0, m->CAL_T_SET_LO, m->CAL_T_ACT_LO, m->CAL_T_SET_HI,
                      m->CAL_T_ACT_HI);
    }
    m->CheckCalMode();
    ReadNameAndCalInfo(req, m->NAME, m->CAL_DATE, m->CAL_INFO);
}
