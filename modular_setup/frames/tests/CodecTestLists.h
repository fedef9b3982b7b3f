#pragma once
// The codec tests' views of a data list: (address, value) pairs, addresses
// alone, and address runs to build expected lists from.
#include <initializer_list>
#include <utility>
#include <vector>

#include "modular_setup/uSetupData.h"

namespace codectest {

using TItems = std::vector<std::pair<int, int>>;

inline TItems Items(const modsetup::TDataList& l)
{
    TItems r;
    for (auto& d : l) r.push_back({d->FAddr, d->FValue});
    return r;
}

inline std::vector<int> Addrs(const modsetup::TDataList& l)
{
    std::vector<int> r;
    for (auto& d : l) r.push_back(d->FAddr);
    return r;
}

// The addresses First..Last.
inline std::vector<int> Range(int First, int Last)
{
    std::vector<int> r;
    for (int a = First; a <= Last; ++a) r.push_back(a);
    return r;
}

inline std::vector<int> Cat(std::initializer_list<std::vector<int>> Parts)
{
    std::vector<int> r;
    for (auto& p : Parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

} // namespace codectest
