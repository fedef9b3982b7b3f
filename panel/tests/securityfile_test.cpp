// The checksummed data file and the record-set packet inside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/tests/TempDir.h"
#include "panel/uRecordSet.h"
#include "panel/uSecurityFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that can't be opened gives an empty vector, the same as an empty file, so callers compare
// with the full bytes they expect.
Bytes ReadAll(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes just as given, with no CRC added, so a test can build damaged files. An
// existing file is truncated, and the temporary stream closes at the end of the statement, so the
// data is in the file before the next Load.
void WriteAll(const std::string& f, const Bytes& b)
{
    std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Uses a new container for each call, so nothing of an earlier content gets into the file. Save
// appends the two CRC bytes.
TResSF SaveBytes(const std::string& f, const Bytes& b)
{
    TSecurityFile sf;
    sf.Write(b.data(), b.size());
    return sf.Save(f);
}

// Root may write in a folder whatever its mode bits say, so a check that relies on a read-only
// folder proves nothing there and is left out.
bool IsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

TEST(SecurityFile, StoresTheContentThenItsCrcLowByteFirst)
{
    TTempDir dir;
    const std::string f = dir.Path() + "abc.mus";
    ASSERT_EQ(SaveBytes(f, {'a', 'b', 'c'}), cSF_OK);
    // The CRC 0x5749 goes out as 0x49, 0x57, so three content bytes make a file of five.
    EXPECT_EQ(ReadAll(f), (Bytes{0x61, 0x62, 0x63, 0x49, 0x57}));

    TSecurityFile in;
    ASSERT_EQ(in.Load(f), cSF_OK);
    EXPECT_EQ(in.Bytes(), (Bytes{'a', 'b', 'c'}));
    // Load leaves the position at the start, so a Read can follow without SetPosition.
    EXPECT_EQ(in.Position(), 0u);
    EXPECT_EQ(in.Crc(), 0x5749);
    const std::string nine = "123456789";
    EXPECT_EQ(SecurityCrc(reinterpret_cast<const uint8_t*>(nine.data()), nine.size()), 0x4B37);
}

TEST(SecurityFile, LoadResultsOfShortMissingAndOddFiles)
{
    TTempDir dir;
    // The shortest file that loads has one content byte and two CRC bytes. 0xFF 0xFF is the right
    // CRC of no content, yet it is refused for its size. The last case is the good one with its
    // CRC bytes swapped, so it fails if the high byte is read first. A refused file leaves the
    // container empty.
    struct Case {
        const char* what;
        Bytes bytes;
        TResSF result;
        Bytes content;
    } cases[] = {
        {"empty", {}, cSF_ERR_SIZE, {}},
        {"two bytes", {0xFF, 0xFF}, cSF_ERR_SIZE, {}},
        {"one content byte and its CRC", {0x00, 0xBF, 0x40}, cSF_OK, {0x00}},
        {"three bytes, CRC wrong", {0x00, 0x40, 0xBF}, cSF_UNKNOWN, {}},
    };
    for (const auto& c : cases) {
        const std::string f = dir.Path() + "case.bin";
        WriteAll(f, c.bytes);
        TSecurityFile sf;
        EXPECT_EQ(sf.Load(f), c.result) << c.what;
        EXPECT_EQ(sf.Bytes(), c.content) << c.what;
    }
    TSecurityFile sf;
    EXPECT_EQ(sf.Load(dir.Path() + "missing.mus"), cSF_ERR_OPEN);
    EXPECT_EQ(sf.Load(dir.Path()), cSF_ERR_OPEN) << "a folder";
    // Opening a FIFO for reading normally blocks until a writer comes, so Load must not wait for
    // one. Mode 0600 lets the owner read it: the refusal is about the kind of file, not its
    // permissions.
    ASSERT_EQ(::mkfifo((dir.Path() + "fifo").c_str(), 0600), 0);
    EXPECT_EQ(sf.Load(dir.Path() + "fifo"), cSF_ERR_OPEN) << "a FIFO, without hanging";

    // An empty container writes just its CRC, which then reads as too short.
    const std::string f = dir.Path() + "empty.mus";
    EXPECT_EQ(TSecurityFile().Save(f), cSF_OK);
    EXPECT_EQ(ReadAll(f), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(sf.Load(f), cSF_ERR_SIZE);
}

TEST(SecurityFile, EveryChangedByteIsNoticed)
{
    TTempDir dir;
    const std::string f = dir.Path() + "users.mus";
    const Bytes content = {'Q', 'I', 'R', 0x00, 0xFF, 0x10};
    ASSERT_EQ(SaveBytes(f, content), cSF_OK);
    const Bytes good = ReadAll(f);
    // The loop runs over the six content bytes and the two CRC bytes, with the lowest bit, the
    // highest bit and then all bits flipped: 24 damaged files. A 16-bit CRC notices each change
    // confined to one byte.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes bad = good;
            bad[i] ^= flip;
            WriteAll(f, bad);
            TSecurityFile sf;
            EXPECT_EQ(sf.Load(f), cSF_UNKNOWN) << "byte " << i;
            // The refused bytes are not left in the container, so a caller that overlooks the
            // result finds no content to use.
            EXPECT_EQ(sf.Size(), 0u);
        }
    }
}

TEST(SecurityFile, ContentOfAnyLengthRoundTrips)
{
    TTempDir dir;
    const std::string f = dir.Path() + "big.mat";
    Bytes big(200000);
    // The term i * 7 alone repeats every 256 bytes. The shifted term adds one more every 512, so a
    // block that is lost, doubled or swapped with its neighbour shows. The length is above 65535,
    // beyond a 16-bit count.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    ASSERT_EQ(SaveBytes(f, big), cSF_OK);
    TSecurityFile sf;
    ASSERT_EQ(sf.Load(f), cSF_OK);
    EXPECT_EQ(sf.Bytes(), big);
}

TEST(SecurityFile, SaveFailuresLeaveTheOldFile)
{
    TTempDir dir;
    const std::string f = dir.Path() + "users.mus";
    ASSERT_EQ(SaveBytes(f, {'o', 'l', 'd'}), cSF_OK);
    const Bytes old = ReadAll(f);
    ASSERT_EQ(::chmod(f.c_str(), 0444), 0);
    // Root could open a file of mode 0444 for writing, so the refusal can't be left to the
    // system's permission check alone.
    EXPECT_EQ(SaveBytes(f, {'n', 'e', 'w'}), cSF_ERR_SAVE) << "a read-only file, also for root";
    EXPECT_EQ(ReadAll(f), old);

    EXPECT_EQ(SaveBytes(dir.Path() + "no/such/folder/users.mus", {'x'}), cSF_ERR_SAVE);
    EXPECT_EQ(SaveBytes(dir.Path(), {'x'}), cSF_ERR_SAVE) << "a folder";
    if (!IsRoot()) {
        const std::string ro = dir.Path() + "ro/";
        std::filesystem::create_directory(ro);
        ::chmod(ro.c_str(), 0555);
        EXPECT_EQ(SaveBytes(ro + "users.mus", {'x'}), cSF_ERR_SAVE) << "a read-only folder";
    }
}

// Users and logbook files are for the account that writes them: new, and
// over a file an earlier version left readable by all.
TEST(SecurityFile, SavedFilesArePrivate)
{
    TTempDir dir;
    // With this mask an ordinarily created file would get mode 0644, so the 0600 below has to come
    // from Save. The mask belongs to the whole process, which is why the old one is put back.
    const mode_t old = ::umask(022);
    const std::string f = dir.Path() + "qir.mus";
    EXPECT_EQ(SaveBytes(f, {'a'}), cSF_OK);
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // 07777 drops the file type from st_mode but keeps the set-id and sticky bits, so these must
    // be clear too.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::chmod(f.c_str(), 0664);
    // A file its owner may write is replaced and its mode narrowed from 0664 to 0600; the old mode
    // is not carried over.
    EXPECT_EQ(SaveBytes(f, {'b'}), cSF_OK);
    ::umask(old);
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    TSecurityFile back;
    EXPECT_EQ(back.Load(f), cSF_OK);
    EXPECT_EQ(back.Bytes(), Bytes{'b'});
}

// The CRC after a change of a few bytes, from the old CRC alone, is the CRC
// of the changed bytes: at the start, in the middle, at the end, of short and
// long contents.
TEST(SecurityFile, CrcOfAChangedContentFollowsFromTheOldOne)
{
    // Each case keeps at + count within len. With {9, 5, 4} bytes 5 to 8 change, up to the very
    // end, so no unchanged byte follows them.
    struct {
        std::size_t len, at, count;
    } cases[] = {{1, 0, 1}, {9, 0, 4}, {9, 5, 4}, {100, 37, 4}, {1 << 20, 12, 4}, {(1 << 20) + 3, (1 << 19) + 1, 7}};
    for (const auto& c : cases) {
        Bytes b(c.len);
        for (std::size_t i = 0; i < c.len; ++i) b[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
        const uint16_t before = SecurityCrc(b.data(), b.size());
        // The old bytes are copied before they are overwritten, because SecurityCrcChanged needs
        // both the old and the new ones.
        const Bytes old(b.begin() + c.at, b.begin() + c.at + c.count);
        // The first byte always changes, as no byte equals its own complement, so no case compares
        // two equal contents.
        for (std::size_t i = 0; i < c.count; ++i) b[c.at + i] = static_cast<uint8_t>(~b[c.at + i] + i);
        // Only the changed bytes are passed, not the whole content. Length and offset go with
        // them, since the effect on the CRC depends on how many bytes follow the change.
        EXPECT_EQ(SecurityCrcChanged(before, c.len, c.at, old.data(), b.data() + c.at, c.count),
                  SecurityCrc(b.data(), b.size()))
            << c.len << " at " << c.at;
    }
    const Bytes abc = {'a', 'b', 'c'}, more = {'d', 'e'};
    Bytes all = abc;
    all.insert(all.end(), more.begin(), more.end());
    // A CRC already computed serves as the start for the bytes that follow: "abc" continued with
    // "de" gives the CRC of "abcde".
    EXPECT_EQ(SecurityCrcMore(SecurityCrc(abc.data(), 3), more.data(), 2), SecurityCrc(all.data(), all.size()));
}

TEST(SecurityFile, StreamReadsWritesAndPositions)
{
    TSecurityFile sf;
    sf.Write("abcdef", 6);
    sf.SetPosition(2);
    // Writing inside the content overwrites and does not insert: "abcdef" becomes "abXYef", still
    // six bytes long.
    sf.Write("XY", 2);
    char buf[8] = {};
    sf.SetPosition(3);
    // Eight bytes are asked for but only three are left from position 3. Read returns the number
    // it delivered, and a caller has to use that count.
    EXPECT_EQ(sf.Read(buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf, 3), "Yef");
    sf.SetPosition(100);
    // A position past the end is set back to the end, here 6, so no gap can arise and the next
    // Read delivers 0 bytes.
    EXPECT_EQ(sf.Position(), 6u);
    EXPECT_EQ(sf.Read(buf, 1), 0u);
}

// ---- the record-set packet ----

namespace {

// Only the string field has a width, counted in characters; the other types have a fixed size and
// carry 0.
TRecordSet SmallSet()
{
    return TRecordSet({{"Name", ftString, 4}, {"Time", ftDateTime, 0}, {"N", ftWord, 0}});
}

} // namespace

TEST(RecordSet, PacketBytesFollowTheDocumentedLayout)
{
    TRecordSet s = SmallSet();
    const std::size_t r = s.Append();
    s.SetString(r, 0, "abcdef"); // cut to 4 characters
    s.SetDateTime(r, 1, 1.5);
    s.SetWord(r, 2, 0x1234);
    // Numbers are stored low byte first. A string in a record has a two-byte length and just its
    // own characters, with no padding to the width. The parts add up to 8 + 8 + 8 + 5 + 4 + 16 =
    // 49 bytes.
    const Bytes expected = {
        'Q', 'I', 'R', 'R', 'S', 1, 3, 0,                 // magic, version, three fields
        4, 'N', 'a', 'm', 'e', 1, 4, 0,                   // "Name", string, width 4
        4, 'T', 'i', 'm', 'e', 2, 0, 0,                   // "Time", date-time
        1, 'N', 3, 0, 0,                                  // "N", 16-bit
        1, 0, 0, 0,                                       // one record
        4, 0, 'a', 'b', 'c', 'd',                         // "abcd"
        0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                     // 1.5
        0x34, 0x12,
    };
    EXPECT_EQ(s.SaveToBytes(), expected);
}

TEST(RecordSet, RoundTripMatchesFieldsByNameAndSkipsUnknownOnes)
{
    // The order, the case of the names and the string width all differ from SmallSet, and EXTRA is
    // unknown to it. Reading by position would put 99 into the wrong field.
    TRecordSet wide({{"EXTRA", ftWord, 0}, {"n", ftWord, 0}, {"NAME", ftString, 10}, {"time", ftDateTime, 0}});
    for (int i = 0; i < 3; ++i) {
        const std::size_t r = wide.Append();
        wide.SetWord(r, 0, 99);
        wide.SetWord(r, 1, static_cast<uint16_t>(i));
        wide.SetString(r, 2, "äöüßé" + std::to_string(i)); // cut to 4 characters on reading
        wide.SetDateTime(r, 3, 41039.5 + i);
    }
    const Bytes packet = wide.SaveToBytes();
    TRecordSet s = SmallSet();
    std::string err;
    ASSERT_TRUE(s.LoadFromBytes(packet.data(), packet.size(), err)) << err;
    ASSERT_EQ(s.RecordCount(), 3u);
    // The width counts characters, not bytes: "äöüß" takes eight bytes in UTF-8 and still fits in
    // 4.
    EXPECT_EQ(s.AsString(2, 0), "äöüß");
    EXPECT_EQ(s.AsDateTime(1, 1), 41040.5);
    EXPECT_EQ(s.AsWord(2, 2), 2);
    EXPECT_EQ(s.FieldIndex("time"), 1);
}

TEST(RecordSet, DamagedPacketsAreRefusedAndLeaveTheSet)
{
    TRecordSet src = SmallSet();
    src.SetString(src.Append(), 0, "ab");
    const Bytes good = src.SaveToBytes();
    TRecordSet s = SmallSet();
    // One record is there beforehand, so a refused packet that cleared or partly filled the set
    // would show in the count.
    s.Append();
    std::string err;
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(s.LoadFromBytes(good.data(), n, err)) << "cut to " << n;
        EXPECT_EQ(s.RecordCount(), 1u);
    }
    Bytes longer = good;
    // The packet must end with its last record; even one spare byte gets it refused.
    longer.push_back(0);
    EXPECT_FALSE(s.LoadFromBytes(longer.data(), longer.size(), err));

    TRecordSet other({{"Name", ftWord, 0}, {"Time", ftDateTime, 0}, {"N", ftWord, 0}});
    const Bytes wrongType = other.SaveToBytes();
    EXPECT_FALSE(s.LoadFromBytes(wrongType.data(), wrongType.size(), err));
    // A field the set needs but the packet lacks is an error, unlike an extra field in the packet,
    // which is skipped.
    TRecordSet fewer({{"Name", ftString, 4}, {"Time", ftDateTime, 0}});
    const Bytes missing = fewer.SaveToBytes();
    EXPECT_FALSE(s.LoadFromBytes(missing.data(), missing.size(), err));
    EXPECT_NE(err.find("N"), std::string::npos);

    // A record count far beyond the bytes must not make the reader allocate for it.
    Bytes huge = SmallSet().SaveToBytes();
    // A packet without records ends in its four-byte count. Setting the upper two bytes makes it
    // 0xFFFF0000, over four thousand million records with no bytes behind them.
    huge[huge.size() - 1] = 0xFF;
    huge[huge.size() - 2] = 0xFF;
    EXPECT_FALSE(s.LoadFromBytes(huge.data(), huge.size(), err));
    EXPECT_EQ(s.RecordCount(), 1u);
}
