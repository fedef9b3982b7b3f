#pragma once
// The decoded samples of one recording: one TDataChannel per channel of the
// recording's mask, in bit order, each a time-ordered list of TData.
// Times are device ticks of 1/1,024,000 s since 2000-01-01 of the logger clock.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace modular {

struct TData {
    TData() = default;
    TData(double Value, int64_t Time) : FTime(Time), FValue(static_cast<float>(Value)) {}
    int64_t FTime = 0;
    float FValue = 0;
};

class TDataChannel {
public:
    explicit TDataChannel(int No) : FNo(No) {}

    double FMul = 1.0;
    int FNo = 0; // the absolute channel number
    std::string FName, FUnit;

    void Init(const std::string& Name, const std::string& Unit, double Mul)
    {
        FName = Name;
        FUnit = Unit;
        FMul = Mul;
    }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TData& GetItem(int Index) const { return FItems[size_t(Index)]; }
    void Add(const TData& Data) { FItems.push_back(Data); }
    // Removes the sample at Index (the save thread takes them from the front).
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    std::deque<TData> FItems;
};

class TDataChannels {
public:
    int64_t FMask = 0;

    // Files Value * the channel's factor under the channel of AbsChannel. A
    // sample of a channel that is not in FMask is dropped: filing it under a
    // neighbour would mix two measurements.
    void AddData(int AbsChannel, double Value, int64_t Time);

    int Count() const { return static_cast<int>(FItems.size()); }
    TDataChannel* GetItem(int Index) const;
    TDataChannel& Add(std::unique_ptr<TDataChannel> Channel);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TDataChannel>> FItems;
};

} // namespace modular
