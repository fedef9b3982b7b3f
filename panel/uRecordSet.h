#pragma once
// An in-memory record set with typed fields that serialises its field
// definitions together with its records: the content of the users file and of
// the monthly logbook files (inside a TSecurityFile).
//
// Packet layout, little-endian:
//
//     offset  size  content
//     0       5     "QIRRS"
//     5       1     packet version, 1
//     6       2     field count F
//     then F field definitions, each:
//             1     name length L (1..64)
//             L     name, ASCII
//             1     type: 1 string, 2 date-time, 3 unsigned 16-bit
//             2     width: the most characters of a string field; 0 otherwise
//     then    4     record count R
//     then R records, each holding its F values in field order:
//             string     2 bytes byte length B (at most 4 x width), then B bytes UTF-8
//             date-time  8 bytes IEEE double: days since 1899-12-30, the time as fraction
//             16-bit     2 bytes
//
// Nothing follows the last record. A reader matches the fields it needs by
// name without regard to case and by type; fields it does not know are
// skipped, so a later version may add fields. Strings longer than their width
// are cut to it (in characters) when they are set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

enum TFieldType : uint8_t { ftString = 1, ftDateTime = 2, ftWord = 3 };

struct TFieldDef {
    std::string Name;
    TFieldType Type = ftString;
    uint16_t Width = 0; // characters of a string field
};

class TRecordSet {
public:
    using TValue = std::variant<std::string, double, uint16_t>;

    explicit TRecordSet(std::vector<TFieldDef> Fields);

    const std::vector<TFieldDef>& Fields() const { return FFields; }
    // Index of a field by name without regard to case; -1 when there is none.
    int FieldIndex(const std::string& sName) const;

    std::size_t RecordCount() const { return FRecords.size(); }
    // Appends a record with empty values ("", 0) and returns its index.
    std::size_t Append();
    void Delete(std::size_t Rec);
    void Clear() { FRecords.clear(); }

    // Values by record and field index; a value of another type reads as empty.
    std::string AsString(std::size_t Rec, int Field) const;
    double AsDateTime(std::size_t Rec, int Field) const;
    uint16_t AsWord(std::size_t Rec, int Field) const;
    void SetString(std::size_t Rec, int Field, const std::string& s); // cut to the width
    void SetDateTime(std::size_t Rec, int Field, double v);
    void SetWord(std::size_t Rec, int Field, uint16_t v);

    std::vector<uint8_t> SaveToBytes() const;
    // Where SaveToBytes puts the record count: the bytes before it (magic,
    // version, field definitions) depend on the fields only.
    std::size_t CountOffset() const;
    // The bytes of record Rec as SaveToBytes writes them, appended to Out: a
    // packet of these fields grows by them and by one in its count.
    void AppendRecordBytes(std::size_t Rec, std::vector<uint8_t>& Out) const;
    // Replaces the records by those of a packet. Every field of this set must be
    // in the packet with the same type; the packet's other fields are skipped.
    // False with a reason in sError (and the set left as it was) when the packet
    // is not one, is cut short, has bytes after its end, or lacks a field.
    bool LoadFromBytes(const uint8_t* Data, std::size_t Len, std::string& sError);

    // For a packet whose count may not match its records (a save cut short
    // between writing the records and the count): where its count lies, what
    // it states and how many whole records follow up to the end. False when
    // the bytes are no packet even so (not one, or not ending at a record).
    static bool CountRecords(const uint8_t* Data, std::size_t Len, std::size_t& CountOffset, uint32_t& Stated,
                             uint32_t& Held);

private:
    std::vector<TFieldDef> FFields;
    std::vector<std::vector<TValue>> FRecords;
};

// s cut to at most n characters (UTF-8 code points).
std::string CutUtf8(const std::string& s, std::size_t n);
