/*
 * Holds the two steps in which this reader departs from its base: a recording has to be stopped
 * before the job goes on, and the settings are read into the active TQirTa model. The channel
 * flags are read first, since they decide which axis and calibration requests follow.
 */
#include "readers/uReaderCommThreadQirTa.h"

#include "device/uQirTa.h"
#include "foundation/uExceptions1V0.h"
#include "readers/uReaderSettings.h"

using namespace readers;

// A status with neither of the two low bits returns at once. Otherwise each round asks, sends the
// stop, waits a second and reads the status anew, so one Yes may be followed by another question.
void TReaderCommThreadQirTa::StopRecording(uint8_t RecCtrl)
{
    while (RecCtrl & 0x03) {
        if (!AskStopRecording()) throw EQir(20);
        Command8(6, 1);
        Pause(1000);
        Command8(2, 1);
        RecCtrl = RxByte(1);
    }
}

void TReaderCommThreadQirTa::ReadSettings()
{
    auto* m = dynamic_cast<TQirTa*>(ModelList().Active());
    if (!m) return;
    const TRequest req = Requester();
    constexpr size_t N = qirta::cChannels;
    ReadChannelEnables<TQirTa, N>(req, *m, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
    ReadChannelEnables<TQirTa, N>(req, *m, {5, 6, 7, 16, 9}, {5, 6, 7, 16, 9});
    ReadChannelEnables<TQirTa, N>(req, *m, {10, 11, 12, 13, 17}, {10, 11, 12, -1, 17});
    m->CH_EN[13] = false;

    const uint8_t cfg = req(8, 6, {0, 0, 0, 0, 0})[3];
    m->INT_CFG.Clear();
    // A cfg of $41 sets cINT_MS_14BAR and cINT_LIGHT.
    m->INT_CFG.Set(qirta::cINT_MS_14BAR, cfg & 0x01);
    m->INT_CFG.Set(qirta::cINT_MS_TC, cfg & 0x02);
    m->INT_CFG.Set(qirta::cINT_MS_NEG, cfg & 0x04);
    m->INT_CFG.Set(qirta::cINT_LIGHT, cfg & 0x40);

    ReadAnalogInputs(req, *m);
    if (m->CH_EN[2]) {
        ReadAccAxis(req, 2, m->X2G_OFS_USR, m->X2G_GAIN_USR);
        ReadAccAxis(req, 4, m->Y2G_OFS_USR, m->Y2G_GAIN_USR);
        ReadAccAxis(req, 6, m->Z2G_OFS_USR, m->Z2G_GAIN_USR);
    }
    m->CAL_RH = m->CAL_T = m->CAL_T_RH = false;
    ReadCalFlags(req, *m);
    if (m->CH_EN[5])
        ReadCalPoints(req, 5, 100.0, m->CAL_RH_SET_LO, m->CAL_RH_ACT_LO, m->CAL_RH_SET_HI, m->CAL_RH_ACT_HI);
    if (m->CH_EN[7])
        ReadCalPoints(req, 7, 100.0, m->CAL_T_SET_LO, m->CAL_T_ACT_LO, m->CAL_T_SET_HI, m->CAL_T_ACT_HI);
    m->CheckCalMode();
    ReadNameAndCalInfo(req, m->NAME, m->CAL_DATE, m->CAL_INFO);
}
