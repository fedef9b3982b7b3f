#pragma once
// The plan of output files the save thread writes: per file the recordings
// of one record index, one per module in module order. The records' data
// channels form the file's channel list.
#include "modular/uRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace modular {

class TFile {
public:
    std::string FName;
    bool bInvalid = false; // not to be written

    int Count() const { return static_cast<int>(FItems.size()); }
    TRecord* GetItem(int Index) const;
    TRecord& Add(std::unique_ptr<TRecord> Rec) { return *FItems.emplace_back(std::move(Rec)); }

    // Channel Index of the file: channel Index - (channels of the records
    // before) of the record that holds it; null beyond the last.
    TDataChannel* DataChannel(int Index) const;
    int DataChannelCount() const;
    // The record that holds channel Index, null beyond the last.
    TRecord* GetRecord(int Index) const;
    int GetPageCount() const;
    bool IsEmpty() const;
    void FillData();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TRecord>> FItems;
};

class TFiles {
public:
    std::string FQirName, FQirFileNameExt, FQirSN, FQirRev;
    bool bGulvoAirBox = false; // QirKa reader
    double FZebDiffTime = 0;   // Zeb reader

    int Count() const { return static_cast<int>(FItems.size()); }
    TFile* GetItem(int Index) const;
    TFile& Add(std::unique_ptr<TFile> File) { return *FItems.emplace_back(std::move(File)); }
    // Frees the records of file Index; the file itself stays.
    void ClearFile(int Index);
    int GetPageCount() const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TFile>> FItems;
};

} // namespace modular
