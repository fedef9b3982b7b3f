/*
 * Parses a whole MAT file held in memory into a tree of variables that tests can inspect. Read
 * takes the fixed header and then calls Matrix until the bytes run out; Matrix gets its parts from
 * Element and calls itself for cells. All of them advance the shared position P, and Need guards
 * the reads against the end of the data. Numbers are copied in host byte order, so the host must
 * be little-endian like the files.
 */
#pragma once
// A strict reader of the MAT level-5 files the writer makes, for tests: it
// checks tags, sizes and padding as it walks and fails on anything else.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

struct TMatVar {
    uint8_t Class = 0;
    std::vector<int32_t> Dims;
    std::string Name;
    std::vector<double> Doubles;  // double class
    std::string Chars;            // char class: one byte per 16-bit unit
    std::vector<TMatVar> Cells;   // cell class
    // Excludes the tag's own 8 bytes, so the element starts at End - Size - 8.
    uint32_t Size = 0;            // the miMATRIX tag's size
    uint64_t End = 0;             // file position after the element
};

struct TMatFile {
    std::string Header; // the 124 text bytes
    uint16_t Version = 0;
    std::string Endian;
    std::vector<TMatVar> Vars;
    // Returns the first match or nullptr; the pointer refers into Vars and lasts only as long as
    // that vector is unchanged.
    const TMatVar* Find(const std::string& Name) const
    {
        for (const TMatVar& v : Vars)
            if (v.Name == Name) return &v;
        return nullptr;
    }
};

class TMatReader {
public:
    explicit TMatReader(std::string Bytes) : B(std::move(Bytes)) {}
    static TMatFile ReadFile(const std::string& FileName)
    {
        // A file that cannot be opened yields no bytes, so Read then throws at its check for 128
        // header bytes.
        std::ifstream in(FileName, std::ios::binary);
        return TMatReader({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}).Read();
    }
    TMatFile Read()
    {
        TMatFile f;
        Need(128);
        f.Header = B.substr(0, 124);
        // Version and Endian are only stored here; a test that cares must compare them itself.
        std::memcpy(&f.Version, B.data() + 124, 2);
        f.Endian = B.substr(126, 2);
        P = 128;
        while (P < B.size()) f.Vars.push_back(Matrix());
        return f;
    }

private:
    struct TElement {
        uint32_t Type;
        std::string Data;
    };
    void Need(uint64_t n) const
    {
        if (P + n > B.size()) throw std::runtime_error("MAT file ends early at " + std::to_string(P));
    }
    uint32_t U32()
    {
        Need(4);
        uint32_t v;
        std::memcpy(&v, B.data() + P, 4);
        P += 4;
        return v;
    }
    TElement Element()
    {
        const uint32_t first = U32();
        // A non-zero upper half is the byte count of a small element: 01 00 03 00 reads as
        // 0x00030001, type 1 with 3 bytes. An empty small element has a zero there and takes the
        // full path below, which also consumes 8 bytes and returns the same type and empty data.
        if (first >> 16) { // small form
            TElement e{first & 0xFFFF, {}};
            const uint32_t n = first >> 16;
            if (n > 4) throw std::runtime_error("small element with more than 4 bytes");
            Need(4);
            e.Data = B.substr(P, n);
            for (uint32_t i = n; i < 4; ++i)
                if (B[P + i] != 0) throw std::runtime_error("small element padding not zero");
            P += 4;
            return e;
        }
        const uint32_t n = U32();
        Need(n);
        TElement e{first, B.substr(P, n)};
        P += n;
        // Padding fills up to a multiple of 8 and is not part of n: 6 bytes are followed by 2, 8
        // bytes by none.
        const uint64_t pad = n % 8 ? 8 - n % 8 : 0;
        Need(pad);
        for (uint64_t i = 0; i < pad; ++i)
            if (B[P + i] != 0) throw std::runtime_error("padding not zero");
        P += pad;
        return e;
    }
    TMatVar Matrix()
    {
        if (U32() != 14) throw std::runtime_error("not a matrix element");
        TMatVar v;
        v.Size = U32();
        // Taken after both tag words, so it marks the end of the contents; the check at the bottom
        // compares it with where the parts really ended.
        const uint64_t end = P + v.Size;
        Need(v.Size);
        TElement flags = Element();
        if (flags.Type != 6 || flags.Data.size() != 8) throw std::runtime_error("bad array flags");
        v.Class = static_cast<uint8_t>(flags.Data[0]);
        TElement dims = Element();
        if (dims.Type != 5 || dims.Data.size() % 4) throw std::runtime_error("bad dimensions");
        v.Dims.resize(dims.Data.size() / 4);
        if (!dims.Data.empty()) std::memcpy(v.Dims.data(), dims.Data.data(), dims.Data.size());
        TElement name = Element();
        if (name.Type != 1) throw std::runtime_error("bad name");
        v.Name = name.Data;
        // Anything but two dimensions gives -1, which no data size can match in the double and
        // char branches.
        const int64_t count = v.Dims.size() == 2 ? int64_t(v.Dims[0]) * v.Dims[1] : -1;
        if (v.Class == 6) {
            TElement d = Element();
            if (d.Type != 9 || int64_t(d.Data.size()) != count * 8) throw std::runtime_error("bad double data");
            v.Doubles.resize(d.Data.size() / 8);
            if (!d.Data.empty()) std::memcpy(v.Doubles.data(), d.Data.data(), d.Data.size());
        } else if (v.Class == 4) {
            TElement d = Element();
            if (d.Type != 4 || int64_t(d.Data.size()) != count * 2) throw std::runtime_error("bad char data");
            for (std::size_t i = 0; i < d.Data.size(); i += 2) {
                // The second byte of each unit is its high byte, so Chars can hold one byte per
                // character without loss.
                if (d.Data[i + 1] != 0) throw std::runtime_error("char above 255");
                v.Chars += d.Data[i];
            }
        } else if (v.Class == 1) {
            for (int64_t i = 0; i < count; ++i) v.Cells.push_back(Matrix());
        } else {
            throw std::runtime_error("unexpected class");
        }
        if (P != end) throw std::runtime_error("matrix size does not match its contents: " + v.Name);
        v.End = P;
        return v;
    }
    std::string B;
    // The next unread byte; it moves only after Need has accepted the range.
    uint64_t P = 0;
};
