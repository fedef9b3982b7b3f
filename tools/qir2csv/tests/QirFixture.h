/*
 * Builds input files through chained calls: the helpers open a block, fill it, write it and return
 * the fixture, so blocks land in the file in call order. Close commits the file and the destructor
 * calls Close, which is why tests keep the fixture in an inner scope that ends before the
 * conversion. The free functions supply a start time, the raw bytes of a file and expected text
 * with CR LF line ends.
 */
#pragma once
// Measurement files for the converter tests, written block by block with TDataFile.
#include "datafile/uDataFile1V0.h"
#include "foundation/uDateTime.h"

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class TQirFixture {
public:
    explicit TQirFixture(const std::string& sFileName) : F(TDataFile::CreateSave(sFileName)) {}
    ~TQirFixture() { Close(); }
    void Close()
    {
        // F is null after the first Close, so the destructor's call after an explicit one does
        // nothing.
        if (F) F->Commit();
        F.reset();
    }
    TQirFixture& Block(Word Type, const std::function<void(TDataFile&)>& Fill)
    {
        F->NewBlock(Type);
        Fill(*F);
        F->WriteBlock();
        return *this;
    }
    TQirFixture& Strings(Word Type, std::initializer_list<std::string> Texts)
    {
        return Block(Type, [&](TDataFile& f) {
            for (const std::string& s : Texts) f.WriteString(s);
        });
    }
    TQirFixture& Doubles(Word Type, std::initializer_list<double> Values)
    {
        return Block(Type, [&](TDataFile& f) {
            for (double v : Values) f.WriteDouble(v);
        });
    }
    TQirFixture& Creator(const std::string& sName, Word Major, Word Minor)
    {
        return Block(btCreator, [&](TDataFile& f) {
            f.WriteString(sName);
            f.WriteWord(Major);
            f.WriteWord(Minor);
        });
    }
    // Days since 2000-01-01.
    TQirFixture& Start(double Days) { return Doubles(btStart, {Days}); }
    struct TRecord {
        double Seconds; // after the start
        std::vector<float> Values;
    };
    // One data block.
    TQirFixture& Data(const std::vector<TRecord>& Records)
    {
        F->NewBlock(btData);
        // Record times are stored in days: 10 s becomes 10 / 86400, about 0.000116.
        for (const TRecord& r : Records) F->WriteRecord(r.Seconds / 86400.0, r.Values.data(), r.Values.size());
        if (F->BlockSize() > 0) F->WriteBlock();
        return *this;
    }

private:
    std::unique_ptr<TDataFile> F;
};

// 2012-05-22 13:50:04 as days since 2000-01-01.
inline double ExampleStart() { return EncodeDate(2012, 5, 22) + EncodeTime(13, 50, 4, 0) - Date2000; }

inline std::string ReadBytes(const std::string& sFileName)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(sFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines joined with CR LF, each line ended by one.
inline std::string CrLf(std::initializer_list<std::string> Lines)
{
    std::string s;
    for (const std::string& l : Lines) s += l + "\r\n";
    return s;
}
