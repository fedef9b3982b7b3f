/*
 * Turns the curves shown in a chart and the range of its bottom axis into the argument list of an
 * external cutter. TimeWindowParams asks GetChannelMask for the mask first, gives up when no
 * channel is flagged, and otherwise lets CutterParams put the arguments in their fixed order.
 */
#include "viewer/TimeWindow.h"

#include "foundation/uFormat.h"
#include "viewer/DataBase.h"

#include <algorithm>

int GetChannelMask(const TDataBase& DataBase, std::string& Mask)
{
    Mask.clear();
    const int curves = DataBase.Curve_Count();
    if (curves == 0) return 0;
    const auto& series = DataBase.Chart().Series;
    // The last series stands for the highest tag, which holds only while the series are in
    // ascending tag order. A larger tag earlier in the list would fail the range test below unless
    // the file's channel count covers it.
    int count = std::max(series.back()->nTag + 1, DataBase.nFileChannels);
    if (count <= 0) return 0;
    std::vector<bool> flags(static_cast<std::size_t>(count), false);
    for (int k = 0; k < curves; ++k) {
        const int tag = series[k]->nTag;
        if (DataBase.Curve_IsActive(k) && tag >= 0 && tag < count) flags[tag] = true;
    }
    static const char cHex[] = "0123456789ABCDEF";
    // With channels 0, 2 and 5 of six shown, the first digit is 1 + 4 = 5 and the second is 2, so
    // the mask reads 52.
    for (int g = 0; g < count; g += 4) {
        int digit = 0;
        for (int j = 0; j < 4 && g + j < count; ++j)
            if (flags[g + j]) digit |= 1 << j;
        Mask += cHex[digit];
    }
    return count;
}

std::string CutterTimeText(double Seconds) { return FloatToStr(Seconds, TFormatSettings{}); }

std::vector<std::string> CutterParams(const std::string& sInput, const std::string& sOutput, double First,
                                      double Last, int Count, const std::string& Mask, bool bCsv)
{
    std::vector<std::string> p = {sInput, sOutput, CutterTimeText(First), CutterTimeText(Last),
                                  std::to_string(Count), Mask};
    if (bCsv) p.push_back("csv");
    return p;
}

bool TimeWindowParams(const TDataBase& DataBase, const std::string& sOutput, bool bCsv,
                      std::vector<std::string>& Params)
{
    Params.clear();
    if (DataBase.Curve_Count() < 1) return false;
    std::string mask;
    const int count = GetChannelMask(DataBase, mask);
    // a mask without a shown channel would cut nothing
    if (count <= 0 || mask.find_first_not_of('0') == std::string::npos) return false;
    Params = CutterParams(DataBase.sFilename(), sOutput, DataBase.Axis_MinGet(0), DataBase.Axis_MaxGet(0), count,
                          mask, bCsv);
    return true;
}
