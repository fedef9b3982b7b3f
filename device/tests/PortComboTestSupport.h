/*
 * Stands in for a port box in tests: calls through IPortCombo change plain public fields, which a
 * test then reads directly.
 */
#pragma once
// A port box for the port-search tests: keeps the items and the selection.
#include "device/uQirPortList.h"

#include <string>
#include <utility>
#include <vector>

namespace porttest {

class TFakeCombo : public IPortCombo {
public:
    std::vector<std::pair<std::string, int>> Items;
    int Index = -1;
    int Refreshed = 0;
    void CloseDropDown() override {}
    void ClearItems() override
    {
        Items.clear();
        // A cleared box has no selection; a kept index would point at an item that is gone.
        Index = -1;
    }
    void AddItem(const std::string& t, int o) override { Items.push_back({t, o}); }
    int ItemCount() const override { return static_cast<int>(Items.size()); }
    int ItemIndex() const override { return Index; }
    void SetItemIndex(int i) override { Index = i; }
    // i must name an existing item; -1, the value for no selection, is not allowed here.
    int ItemObject(int i) const override { return Items[static_cast<size_t>(i)].second; }
    void Refresh() override { ++Refreshed; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (auto& i : Items) t.push_back(i.first);
        return t;
    }
};

} // namespace porttest
