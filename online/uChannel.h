#pragma once
// The channel records of the online programs, as far as every build shares
// them: what the template binding (TSettings) and the save thread read. Each
// build's own TChannel derives from TChannelBase (uSettings.h for the CRC-8
// builds and QirXa, uChannelQirKa.h for QirKa).
//
// A window holds two lists: all channels found on the device (DeleteChannel
// true: it owns them) and the used channels (DeleteChannel false: pointers
// into the first list, in curve order). Curve i, series i and used channel i
// are the same number.
#include <cstdint>
#include <string>
#include <vector>

namespace online {

struct TChannelBase {
    TChannelBase() = default;
    TChannelBase(const TChannelBase&) = default;
    TChannelBase& operator=(const TChannelBase&) = default;
    virtual ~TChannelBase() = default;

    std::string sTitle;       // curve title shown in the chart and written to templates
    std::string sModulName;   // module (or sensor) name: template key ModulName, file block 3
    std::string sChannelName; // template key ChannelName, file block 6
    std::string sUnitName;    // the unit the window shows (chart legend, value grid, channel list)
    // The unit the saved file carries (block 7) where it is not the shown one:
    // the English and French acceleration "G" these files have always had,
    // while every window shows "g". Empty: sUnitName.
    std::string sFileUnitName;
    uint8_t Axis = 0;         // the template's choice: 0 not shown, 1 left, 2 right
    int Pos = 0;              // read position of a save in the channel's series
    uint32_t SN = 0;          // serial number of the device or module (block 4)
    int16_t ModulClass = 0;   // device or module class (block 5)
    int16_t ModulVersion = 0; // device or module version (block 5)

    const std::string& FileUnit() const { return sFileUnitName.empty() ? sUnitName : sFileUnitName; }
};

class TChannelListBase {
public:
    explicit TChannelListBase(bool DeleteChannel) : FDeleteChannel(DeleteChannel) {}
    virtual ~TChannelListBase() { Clear(); }
    TChannelListBase(const TChannelListBase&) = delete;
    TChannelListBase& operator=(const TChannelListBase&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // The channel at Index; null outside the list.
    TChannelBase* Channel(int Index) const
    {
        return Index >= 0 && Index < Count() ? FItems[static_cast<std::size_t>(Index)] : nullptr;
    }
    // Removes the item at Index (freed when the list owns its channels).
    void Delete(int Index)
    {
        if (Index < 0 || Index >= Count()) return;
        TChannelBase* p = FItems[static_cast<std::size_t>(Index)];
        FItems.erase(FItems.begin() + Index);
        if (FDeleteChannel) delete p;
    }
    // Empties the list; a list of used channels never frees one.
    void Clear()
    {
        std::vector<TChannelBase*> items;
        items.swap(FItems);
        if (FDeleteChannel)
            for (TChannelBase* p : items) delete p;
    }
    bool DeleteChannel() const { return FDeleteChannel; }

    // Appends Item and returns its index. Item is of the list's channel type:
    // a list of used channels takes the channels of the owning list it points into.
    int AddBase(TChannelBase* Item)
    {
        FItems.push_back(Item);
        return Count() - 1;
    }

private:
    bool FDeleteChannel;
    std::vector<TChannelBase*> FItems;
};

// The list of one build's channel type.
template <typename TChannelT>
class TChannelListOf : public TChannelListBase {
public:
    explicit TChannelListOf(bool DeleteChannel) : TChannelListBase(DeleteChannel) {}
    // Appends Item (taken over when the list owns its channels) and returns its index.
    int Add(TChannelT* Item) { return AddBase(Item); }
    TChannelT* GetItem(int Index) const { return static_cast<TChannelT*>(Channel(Index)); }
    TChannelT* Items(int Index) const { return GetItem(Index); }
    TChannelT* operator[](int Index) const { return GetItem(Index); }
};

} // namespace online
