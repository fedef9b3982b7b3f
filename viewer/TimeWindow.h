#pragma once
// Saving and exporting the visible time window: the viewer does not write
// measurement data itself, it starts the cutter with the loaded file, the
// chosen output, the bottom axis' range and the channels shown.
#include <string>
#include <vector>

class TDataBase;

// The channel mask of the curves shown on an axis: one flag per channel of the
// file (the channel is the series tag), channel 0 = bit 0 of the first
// hexadecimal digit, four channels a digit. The count is the file's own
// channel count (its module block), so the cutter reads records at the
// file's stride even when the last channels were removed as empty; without
// one it ends with the highest channel that still has a series. Channels
// removed at loading keep a cleared flag. Returns the count (0 without series).
int GetChannelMask(const TDataBase& DataBase, std::string& Mask);

// A time of the cutter's command line: seconds as general decimal text with up
// to 15 significant digits and "." (120, 3600.5).
std::string CutterTimeText(double Seconds);

// The cutter's parameters after its path: input, output, first and last time,
// channel count, mask and, for the text export, "csv". Each one is its own
// argument, so no name can change what the command does.
std::vector<std::string> CutterParams(const std::string& sInput, const std::string& sOutput, double First,
                                      double Last, int Count, const std::string& Mask, bool bCsv);

// What a time-window command starts with: false when there is nothing to cut
// (no curve, or no channel shown).
bool TimeWindowParams(const TDataBase& DataBase, const std::string& sOutput, bool bCsv,
                      std::vector<std::string>& Params);
