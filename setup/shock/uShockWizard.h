#pragma once
// The shock set-up of a QirTa: the choices of the five-step wizard, how they
// are read from and written into the logger image, the check of the start and
// stop times before a write, and the configuration tree the window shows.
#include <string>
#include <vector>

#include "device/uQirTa.h"

namespace shock {

using qirta::TQirTa;

// One item of the extra-channel list: a group of channels with their bits of
// REC_STD_MASK.
struct TChannelItem {
    std::string Text;
    uint16_t Bits = 0;
    bool Checked = false;
};

enum TStartChoice { scImmediately = 0, scAtTime = 1, scPushButton = 2 };

struct TWizardChoices {
    int LevelIndex = 2;            // of LevelItems(): 0 "1.5 g", 1 "3 g" .. 13 "15 g"
    int RateIndex = 4;             // of RateItems(): 0 "100 Hz" .. 4 "1600 Hz"
    std::vector<TChannelItem> Channels;
    int ChannelsRateIndex = 0;     // of ChannelsRateItems()
    int StartChoice = scImmediately;
    double StartDate = 0, StartTime = 0; // pickers: the date part and the time part count
    bool StopAtTime = false;
    double StopDate = 0, StopTime = 0;
    bool OnlyStart = false;
    bool Marker = false, AckAlarm = false, Led = false;
    bool RingMemory = false;
};

std::vector<std::string> LevelItems();
std::vector<std::string> RateItems();
std::vector<std::string> ChannelsRateItems();

// Threshold code (1/16 g) to level in g: code shr 4 from 32 on, else 2 (1.5 g).
int LevelCodeToLevel(int Code);
// Level (clamped to 2..15) to code: 2 gives 24 (1.5 g), L gives L * 16.
int LevelToLevelCode(int Level);
// Seconds of a rate item (60 for item 0 and outside the list), and back (0 for
// a value that is none of the nine).
int GetChannelsRate(int Index);
int SetChannelsRate(int Seconds);

// REC_OPT bit 0 is set when the ring memory is NOT chosen (the logger's
// "stop when full" flag); the wizard's box and the tree follow that.
constexpr uint8_t cRecOptStopWhenFull = 0x01;
bool RingMemoryOf(const TQirTa& Qir);

TWizardChoices QirToWizard(TQirTa& Qir);
void WizardToQir(const TWizardChoices& W, TQirTa& Qir);

// A shock measurement samples the acceleration axes: a logger without them
// (none of channels 2..4 present) cannot take one.
bool HasAccelerationSensor(const TQirTa& Qir);

// The check before job 3; Now is the PC's time. False with the message.
bool CheckStartStopTimes(const TQirTa& Qir, double Now, std::string& Message);

struct TTreeNode {
    std::string Caption, Text;
    std::vector<TTreeNode> Children;
};
std::vector<TTreeNode> ConfigurationTree(TQirTa& Qir);

std::string JobDoneText(int Job);

} // namespace shock
