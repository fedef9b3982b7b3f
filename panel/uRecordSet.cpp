/*
 * Holds a table of typed records in memory and turns it into a packet of bytes and back. The
 * packet is a head with the field definitions, a 32-bit record count, then the records' values in
 * field order with no separators, numbers low byte first. Loading checks as it reads and reports
 * trouble through exceptions that end inside the public method. A stored value's kind must match
 * its field's type, which the setters and the loader both keep; saving relies on it.
 */
#include "panel/uRecordSet.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr char cMagic[5] = {'Q', 'I', 'R', 'R', 'S'};
constexpr uint8_t cVersion = 1;

// Ignores case for the letters A to Z only; the bytes of other UTF-8 letters must be equal.
bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

TRecordSet::TValue EmptyValue(TFieldType t)
{
    switch (t) {
    case ftDateTime: return 0.0;
    case ftWord: return uint16_t{0};
    default: return std::string();
    }
}

void Put16(std::vector<uint8_t>& o, uint16_t v)
{
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& o, uint32_t v)
{
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads the packet from a byte range; every read checks what is left.
class TReader {
public:
    TReader(const uint8_t* p, std::size_t n) : FP(p), FN(n) {}
    std::size_t Left() const { return FN - FPos; }
    std::size_t Pos() const { return FPos; }
    // The returned pointer leads into the caller's bytes, so it lives no longer than they do.
    // Comparing n with Left() instead of adding it to FPos cannot overflow.
    const uint8_t* Take(std::size_t n)
    {
        if (n > Left()) throw std::runtime_error("the packet is cut short");
        const uint8_t* p = FP + FPos;
        FPos += n;
        return p;
    }
    uint8_t U8() { return *Take(1); }
    uint16_t U16()
    {
        const uint8_t* p = Take(2);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    double F64()
    {
        const uint8_t* p = Take(8);
        uint64_t bits = 0;
        // Assembled by shifts, so the bits do not depend on the machine's byte order; memcpy then
        // moves the pattern into a double.
        for (int i = 0; i < 8; ++i) bits |= uint64_t(p[i]) << (8 * i);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

private:
    const uint8_t* FP;
    std::size_t FN, FPos = 0;
};

std::size_t MinValueSize(TFieldType t)
{
    // An empty text still takes its two length bytes.
    return t == ftDateTime ? 8 : 2;
}

// The magic, the version and the field definitions; the reader then stands
// at the record count. MinRecord: the fewest bytes a record takes.
std::vector<TFieldDef> ReadHead(TReader& r, std::size_t Len, std::size_t& MinRecord)
{
    // The length is tested first so that data of under five bytes is reported as foreign, not as
    // cut short.
    if (Len < sizeof cMagic || std::memcmp(r.Take(sizeof cMagic), cMagic, sizeof cMagic) != 0)
        throw std::runtime_error("not a record-set packet");
    if (r.U8() != cVersion) throw std::runtime_error("unknown packet version");
    const uint16_t nFields = r.U16();
    std::vector<TFieldDef> defs;
    MinRecord = 0;
    for (uint16_t i = 0; i < nFields; ++i) {
        TFieldDef d;
        const uint8_t len = r.U8();
        if (len == 0 || len > 64) throw std::runtime_error("bad field name");
        const uint8_t* p = r.Take(len);
        d.Name.assign(reinterpret_cast<const char*>(p), len);
        const uint8_t t = r.U8();
        // Tested before the cast, since ReadRecord's switch has no branch for an unknown type.
        if (t < ftString || t > ftWord) throw std::runtime_error("unknown type of field " + d.Name);
        d.Type = static_cast<TFieldType>(t);
        d.Width = r.U16();
        // A repeated name, in either case of letters, would leave open which column LoadFromBytes
        // should take.
        for (const auto& e : defs)
            if (SameText(e.Name, d.Name)) throw std::runtime_error("field " + d.Name + " twice");
        MinRecord += MinValueSize(d.Type);
        defs.push_back(std::move(d));
    }
    return defs;
}

// One record's values, in the packet's field order.
void ReadRecord(TReader& r, const std::vector<TFieldDef>& Defs, std::vector<TRecordSet::TValue>& Values)
{
    for (std::size_t k = 0; k < Defs.size(); ++k) {
        switch (Defs[k].Type) {
        case ftString: {
            const uint16_t len = r.U16();
            // Width counts characters, and a UTF-8 character takes up to four bytes: a width of 10
            // admits 40 bytes.
            if (len > 4u * Defs[k].Width) throw std::runtime_error("text longer than field " + Defs[k].Name);
            const uint8_t* p = r.Take(len);
            Values[k] = std::string(reinterpret_cast<const char*>(p), len);
            break;
        }
        case ftDateTime: Values[k] = r.F64(); break;
        case ftWord: Values[k] = r.U16(); break;
        }
    }
}

// Ends just before the record count, which SaveToBytes adds. The name's length goes into one byte,
// and ReadHead takes only names of 1 to 64 bytes.
void PutHead(std::vector<uint8_t>& o, const std::vector<TFieldDef>& Fields)
{
    o.insert(o.end(), cMagic, cMagic + sizeof cMagic);
    o.push_back(cVersion);
    Put16(o, static_cast<uint16_t>(Fields.size()));
    for (const auto& f : Fields) {
        o.push_back(static_cast<uint8_t>(f.Name.size()));
        o.insert(o.end(), f.Name.begin(), f.Name.end());
        o.push_back(f.Type);
        Put16(o, f.Type == ftString ? f.Width : 0);
    }
}

} // namespace

// Counts characters by their first bytes and cuts just before the one that is too many, so none is
// split. "aé" with n = 1 stops at the first byte of "é" and gives "a"; with n = 2 the text comes
// back whole.
std::string CutUtf8(const std::string& s, std::size_t n)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A byte that does not continue a character starts one.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

TRecordSet::TRecordSet(std::vector<TFieldDef> Fields) : FFields(std::move(Fields)) {}

int TRecordSet::FieldIndex(const std::string& sName) const
{
    for (std::size_t i = 0; i < FFields.size(); ++i)
        if (SameText(FFields[i].Name, sName)) return static_cast<int>(i);
    return -1;
}

std::size_t TRecordSet::Append()
{
    std::vector<TValue> rec;
    for (const auto& f : FFields) rec.push_back(EmptyValue(f.Type));
    FRecords.push_back(std::move(rec));
    return FRecords.size() - 1;
}

// Later records move up by one, so indices kept from Append are no longer right for them.
void TRecordSet::Delete(std::size_t Rec)
{
    if (Rec < FRecords.size()) FRecords.erase(FRecords.begin() + static_cast<std::ptrdiff_t>(Rec));
}

// Nothing is converted: a field of another type reads as empty, just as a record or field outside
// the set does.
std::string TRecordSet::AsString(std::size_t Rec, int Field) const
{
    if (Rec >= FRecords.size() || Field < 0 || Field >= static_cast<int>(FFields.size())) return {};
    auto* p = std::get_if<std::string>(&FRecords[Rec][Field]);
    return p ? *p : std::string();
}

double TRecordSet::AsDateTime(std::size_t Rec, int Field) const
{
    if (Rec >= FRecords.size() || Field < 0 || Field >= static_cast<int>(FFields.size())) return 0;
    auto* p = std::get_if<double>(&FRecords[Rec][Field]);
    return p ? *p : 0.0;
}

uint16_t TRecordSet::AsWord(std::size_t Rec, int Field) const
{
    if (Rec >= FRecords.size() || Field < 0 || Field >= static_cast<int>(FFields.size())) return 0;
    auto* p = std::get_if<uint16_t>(&FRecords[Rec][Field]);
    return p ? *p : uint16_t{0};
}

void TRecordSet::SetString(std::size_t Rec, int Field, const std::string& s)
{
    if (Rec >= FRecords.size() || Field < 0 || Field >= static_cast<int>(FFields.size())) return;
    if (FFields[Field].Type != ftString) return;
    // The cut keeps well-formed text within the four bytes per character that ReadRecord admits.
    FRecords[Rec][Field] = CutUtf8(s, FFields[Field].Width);
}

void TRecordSet::SetDateTime(std::size_t Rec, int Field, double v)
{
    if (Rec >= FRecords.size() || Field < 0 || Field >= static_cast<int>(FFields.size())) return;
    if (FFields[Field].Type == ftDateTime) FRecords[Rec][Field] = v;
}

void TRecordSet::SetWord(std::size_t Rec, int Field, uint16_t v)
{
    if (Rec >= FRecords.size() || Field < 0 || Field >= static_cast<int>(FFields.size())) return;
    if (FFields[Field].Type == ftWord) FRecords[Rec][Field] = v;
}

std::vector<uint8_t> TRecordSet::SaveToBytes() const
{
    std::vector<uint8_t> o;
    PutHead(o, FFields);
    Put32(o, static_cast<uint32_t>(FRecords.size()));
    for (std::size_t r = 0; r < FRecords.size(); ++r) AppendRecordBytes(r, o);
    return o;
}

// The head alone is built to measure it. One field "ID" gives 5 + 1 + 2 bytes of start and 1 + 2 +
// 1 + 2 for the field, so the count stands at offset 14.
std::size_t TRecordSet::CountOffset() const
{
    std::vector<uint8_t> o;
    PutHead(o, FFields);
    return o.size();
}

void TRecordSet::AppendRecordBytes(std::size_t Rec, std::vector<uint8_t>& o) const
{
    // Unlike in the getters and setters, an index outside the set throws here.
    const auto& rec = FRecords.at(Rec);
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        switch (FFields[i].Type) {
        case ftString: {
            const auto& s = std::get<std::string>(rec[i]);
            Put16(o, static_cast<uint16_t>(s.size()));
            o.insert(o.end(), s.begin(), s.end());
            break;
        }
        case ftDateTime: {
            uint64_t bits;
            double d = std::get<double>(rec[i]);
            std::memcpy(&bits, &d, sizeof bits);
            for (int b = 0; b < 8; ++b) o.push_back(static_cast<uint8_t>(bits >> (8 * b)));
            break;
        }
        case ftWord: Put16(o, std::get<uint16_t>(rec[i])); break;
        }
    }
}

bool TRecordSet::CountRecords(const uint8_t* Data, std::size_t Len, std::size_t& CountOffset, uint32_t& Stated,
                              uint32_t& Held)
{
    // The stated count is only reported; Held comes from reading records to the end of the data.
    // When a record is cut short or bad the result is false and Held has the complete records
    // before it. After a bad head the outputs are left unset.
    try {
        TReader r(Data, Len);
        std::size_t minRecord = 0;
        const std::vector<TFieldDef> defs = ReadHead(r, Len, minRecord);
        CountOffset = r.Pos();
        Stated = r.U32();
        Held = 0;
        // With no fields a record takes no bytes: the loop would never advance, so only an empty
        // rest is accepted.
        if (minRecord == 0) return r.Left() == 0;
        std::vector<TValue> values(defs.size());
        while (r.Left() > 0) {
            ReadRecord(r, defs, values);
            if (++Held == UINT32_MAX) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TRecordSet::LoadFromBytes(const uint8_t* Data, std::size_t Len, std::string& sError)
{
    try {
        TReader r(Data, Len);
        std::size_t minRecord = 0;
        const std::vector<TFieldDef> defs = ReadHead(r, Len, minRecord);
        // Where each of this set's fields comes from.
        std::vector<int> from(FFields.size(), -1);
        // Fields are matched by name, so the packet may order them differently and hold extra
        // ones, which are read and then dropped.
        for (std::size_t i = 0; i < FFields.size(); ++i) {
            for (std::size_t k = 0; k < defs.size(); ++k)
                if (SameText(defs[k].Name, FFields[i].Name)) from[i] = static_cast<int>(k);
            if (from[i] < 0) throw std::runtime_error("field " + FFields[i].Name + " missing");
            if (defs[from[i]].Type != FFields[i].Type)
                throw std::runtime_error("field " + FFields[i].Name + " of another type");
        }
        const uint32_t nRecords = r.U32();
        // Checked before reserve, so a false count cannot ask for huge memory. With 100 bytes left
        // and at least 12 per record, 8 is the highest count that passes; dividing avoids an
        // overflowing product.
        if (minRecord == 0 ? nRecords != 0 : nRecords > r.Left() / minRecord)
            throw std::runtime_error("the packet is cut short");
        std::vector<std::vector<TValue>> records;
        records.reserve(nRecords);
        std::vector<TValue> values(defs.size());
        for (uint32_t n = 0; n < nRecords; ++n) {
            ReadRecord(r, defs, values);
            std::vector<TValue> rec;
            rec.reserve(FFields.size());
            for (std::size_t i = 0; i < FFields.size(); ++i) {
                TValue v = values[from[i]];
                if (auto* s = std::get_if<std::string>(&v)) *s = CutUtf8(*s, FFields[i].Width);
                rec.push_back(std::move(v));
            }
            records.push_back(std::move(rec));
        }
        if (r.Left() != 0) throw std::runtime_error("bytes after the last record");
        // Replaced only after the whole packet has been read, so a failed load leaves the old
        // records in place.
        FRecords = std::move(records);
        return true;
    } catch (const std::exception& e) {
        sError = e.what();
        return false;
    }
}
