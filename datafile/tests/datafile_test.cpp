/*
 * Checks TDataFile, which stores a zlib stream of blocks, each a 16-bit type, a 16-bit payload
 * length and the payload, with a header block in front. Tests save through CreateSave, NewBlock,
 * typed writes, WriteBlock and Commit, and load through CreateLoad, IsLoadOk, ReadBlock and typed
 * reads. Expected streams come from TBytes or a Python script, so that an error shared by writer
 * and reader still shows. Other tests cut, damage, lock or abandon files and look at what a reader
 * then gets and what is left in the folder. The internal mode outlives a single file object, which
 * is why the fixture resets it around each test.
 */
#include "datafile/uDataFile1V0.h"
#include "TempDirTest.h"
#include "foundation/tests/NonRegularFiles.h"
#include "foundation/uAtomicFileTexts.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian byte builder for expected streams, written from the format
// table, not from the writer.
struct TBytes {
    Bytes b;
    TBytes& u16(uint16_t v) { return raw({uint8_t(v), uint8_t(v >> 8)}); }
    // The shifts work on the unsigned value, so negative numbers come out in two's complement: -2
    // gives FE FF FF FF.
    TBytes& i32(int32_t v)
    {
        uint32_t u = uint32_t(v);
        return raw({uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    // Copies the bit pattern without converting the value: 1.5f is 0x3FC00000 and gives 00 00 C0
    // 3F.
    TBytes& f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(int32_t(u));
    }
    TBytes& f64(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) b.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    // A string is its 16-bit byte count and then the bytes, with no terminator: "x" gives 01 00
    // 78. The count is of Windows-1252 bytes, one per character, and not of UTF-8 bytes.
    TBytes& str(const std::string& cp1252) // already Windows-1252 bytes
    {
        u16(uint16_t(cp1252.size()));
        b.insert(b.end(), cp1252.begin(), cp1252.end());
        return *this;
    }
    TBytes& raw(std::initializer_list<uint8_t> l)
    {
        b.insert(b.end(), l);
        return *this;
    }
    // The length counts the payload alone, without the four bytes of type and length. It is cast
    // to 16 bits, so a payload here must not exceed 65535 bytes.
    TBytes& block(uint16_t type, const TBytes& payload)
    {
        u16(type).u16(uint16_t(payload.b.size()));
        b.insert(b.end(), payload.b.begin(), payload.b.end());
        return *this;
    }
    // With the default magic the payload is 2 + 9 + 2 + 2 = 15 bytes, and the whole block 19.
    TBytes& header(const std::string& magic = "TAVORINDO", uint16_t w1 = 1, uint16_t w2 = 0)
    {
        return block(0, TBytes().str(magic).u16(w1).u16(w2));
    }
};

// A file that cannot be opened gives an empty result and no error, so callers check the size or
// the content.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// The result must fit in 1 MiB; a longer stream makes uncompress fail and with it the test.
// uncompress also wants the end of the stream and its checksum, so Z_OK means the file is a whole
// zlib stream.
Bytes Inflate(const Bytes& z)
{
    Bytes out(1 << 20);
    uLongf n = out.size();
    EXPECT_EQ(uncompress(out.data(), &n, z.data(), z.size()), Z_OK);
    out.resize(n);
    return out;
}

// compressBound gives room for the worst case, so incompressible input fits as well.
Bytes Deflate(const Bytes& raw, int level)
{
    Bytes out(compressBound(raw.size()));
    uLongf n = out.size();
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), raw.size(), level), Z_OK);
    out.resize(n);
    return out;
}

// Adds a known internal mode to the temporary folder. The mode is set by a free function and not
// per file, so a test that switches it on would otherwise change the tests that run after it in
// the same process.
class DataFileTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        SetDataFileInternalMode(false);
    }
    void TearDown() override
    {
        SetDataFileInternalMode(false);
        TTempDirTest::TearDown();
    }
    // A file holding `raw` as its decompressed stream.
    std::string FileOf(const Bytes& raw, int level = 9, const std::string& name = "in.qir")
    {
        // The stream is stored just as given, header included, so a test can hand the reader a
        // malformed one.
        WriteAll(Path(name), Deflate(raw, level));
        return Path(name);
    }
};

TEST_F(DataFileTest, HeaderOnlyFileHoldsTheExactHeaderBytes)
{
    TDataFile::CreateSave(Path("h.qir"))->Commit();
    Bytes z = ReadAll(Path("h.qir"));
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], 0x78); // zlib header, window 15
    EXPECT_EQ(z[1], 0x01); // fastest level
    // In order: type 0, payload length 15, string length 9, the nine letters, then the words 1 and
    // 0.
    Bytes expected = {0x00, 0x00, 0x0F, 0x00, 0x09, 0x00, 'T', 'A', 'V', 'O', 'R', 'I', 'N', 'D', 'O', 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(Inflate(z), expected);

    auto f = TDataFile::CreateLoad(Path("h.qir"));
    EXPECT_TRUE(f->IsLoadOk());
    // CreateLoad has already consumed the header block, so the first ReadBlock asks for what
    // follows it, and here nothing does.
    EXPECT_FALSE(f->ReadBlock());
}

// Compares the whole inflated stream, so a wrong width, byte order, length or text conversion in
// one of these typed writes shows up as a difference in bytes.
TEST_F(DataFileTest, TypedWritesGiveTheTableBytes)
{
    {
        auto f = TDataFile::CreateSave(Path("w.qir"));
        f->NewBlock(btCreator);
        f->WriteString("qirta_reader.exe");
        f->WriteWord(3);
        f->WriteWord(14);
        f->WriteBlock();
        f->NewBlock(btUnit);
        f->WriteString("°C");
        f->WriteString("€");
        f->WriteString("");
        f->WriteBlock();
        f->NewBlock(23);
        f->WriteLongint(-2);
        f->WriteSmallint(-3);
        f->WriteSingle(1.5f);
        f->WriteDouble(-0.25);
        f->WriteExtended(1.0);
        f->WriteExtended(-3.0);
        f->WriteBlock();
        f->NewBlock(btData);
        f->WriteBlock(); // an empty block is written as well
        f->Commit();
    }
    TBytes e;
    e.header();
    e.block(1, TBytes().str("qirta_reader.exe").u16(3).u16(14));
    // The writer takes UTF-8 and stores Windows-1252: the degree sign becomes B0 and the euro sign
    // 80. The literal is split after \xB0 because the C would otherwise be read as another hex
    // digit of the escape.
    e.block(7, TBytes().str("\xB0" "C").str("\x80").str(""));
    // An Extended takes ten bytes: a 64-bit significand with its leading 1 stored, then sign and
    // exponent with a bias of 0x3FFF. So 1.0 is 80 00.. with 3FFF, and -3.0 = -1.5 * 2 is C0 00..
    // with 4000 plus the sign bit, C000, all low byte first.
    e.block(23, TBytes()
                    .i32(-2)
                    .raw({0xFD, 0xFF})
                    .raw({0x00, 0x00, 0xC0, 0x3F})
                    .raw({0, 0, 0, 0, 0, 0, 0xD0, 0xBF})
                    .raw({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})
                    .raw({0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0}));
    e.block(8, TBytes());
    EXPECT_EQ(Inflate(ReadAll(Path("w.qir"))), e.b);
}

// Tests the reader without the writer: TBytes lays out the blocks and zlib packs them at level 9,
// whereas the writer uses the fastest level. The reads must follow the order of the fields
// exactly, as a block carries no field names or types.
TEST_F(DataFileTest, ReadsAHandDeflatedStream)
{
    TBytes e;
    e.header();
    e.block(1, TBytes().str("qirpeb_reader.exe").u16(1).u16(2));
    e.block(2, TBytes().f64(8766.75));
    e.block(3, TBytes().str("QirPe 77").str("QirPe 77"));
    e.block(4, TBytes().i32(123456).i32(-1));
    e.block(6, TBytes().str("K\xFC" "hlung").str("Druck"));
    e.block(8, TBytes().f64(0.5).f32(1.25f).raw({0xFF, 0xFF, 0xFF, 0xFF}).f64(0.75).raw({0xFE, 0xFF, 0xFF, 0xFF}).f32(-2));
    e.block(99, TBytes().raw({1, 2, 3}));
    e.block(12, TBytes().u16(1).str("x").f64(45000.5).f32(0).f32(0.5f).f32(100).f32(99.5f));
    e.block(14, TBytes().i32(0).i32(0).i32(0).i32(0).str(""));
    e.block(9, TBytes().raw({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})); // an Extended 1.0

    auto f = TDataFile::CreateLoad(FileOf(e.b, 9));
    ASSERT_TRUE(f->IsLoadOk());
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->BlockType(), btCreator);
    EXPECT_EQ(f->ReadString(), "qirpeb_reader.exe");
    EXPECT_EQ(f->ReadWord(), 1);
    EXPECT_EQ(f->ReadWord(), 2);
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadDouble(), 8766.75);
    ASSERT_TRUE(f->ReadBlock());
    // The block holds no count of its strings; they run on until the position reaches the block
    // size.
    std::vector<std::string> modules;
    while (f->BlockPos() < f->BlockSize()) modules.push_back(f->ReadString());
    EXPECT_EQ(modules, (std::vector<std::string>{"QirPe 77", "QirPe 77"}));
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadLongint(), 123456);
    EXPECT_EQ(f->ReadLongint(), -1);
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadString(), "Kühlung");
    EXPECT_EQ(f->ReadString(), "Druck");
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->BlockType(), btData);
    EXPECT_EQ(f->ReadDouble(), 0.5);
    EXPECT_EQ(f->ReadSingle(), 1.25f);
    // NoValue and GapValue are NaN patterns, 0xFFFFFFFF and 0xFFFFFFFE. A NaN never equals itself,
    // so == would fail even on the right value, and only the bits tell the two markers apart.
    EXPECT_EQ(SampleBits(f->ReadSingle()), SampleBits(NoValue));
    EXPECT_EQ(f->ReadDouble(), 0.75);
    EXPECT_EQ(SampleBits(f->ReadSingle()), SampleBits(GapValue));
    EXPECT_EQ(f->ReadSingle(), -2.0f);
    EXPECT_EQ(f->BlockPos(), f->BlockSize());
    ASSERT_TRUE(f->ReadBlock()); // unknown types come through; readers skip them
    EXPECT_EQ(f->BlockType(), 99);
    EXPECT_EQ(f->BlockSize(), 3u);
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadWord(), 1);
    EXPECT_EQ(f->ReadString(), "x");
    EXPECT_EQ(f->ReadDouble(), 45000.5);
    for (float v : {0.0f, 0.5f, 100.0f, 99.5f}) EXPECT_EQ(f->ReadSingle(), v);
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->BlockType(), btValidated);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f->ReadLongint(), 0);
    EXPECT_EQ(f->ReadString(), " ");
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadExtended(), 1.0);
    EXPECT_FALSE(f->ReadBlock());
    EXPECT_FALSE(f->ReadBlock()); // stays at the end
}

TEST_F(DataFileTest, RoundTripOfEveryType)
{
    // Edge values of a double: both zeros, a fraction without an exact binary form, the smallest
    // subnormal and the smallest normal number, both infinities and the largest finite value.
    const double doubles[] = {0.0, -0.0, 1.0 / 3, -1e300, 5e-324, 2.2250738585072014e-308,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::max()};
    {
        auto f = TDataFile::CreateSave(Path("rt.qir"));
        f->NewBlock(40);
        f->WriteLongint(INT32_MIN);
        f->WriteSmallint(INT16_MIN);
        f->WriteWord(65535);
        f->WriteSingle(NoValue);
        f->WriteSingle(-1e-40f);
        for (double d : doubles) f->WriteDouble(d);
        // A 64-bit significand and a 15-bit exponent hold each of these doubles exactly, so the
        // way through Extended must give back the same bits, for the subnormal 5e-324 too.
        for (double d : doubles) f->WriteExtended(d);
        f->WriteExtended(std::nan(""));
        // Each of these characters exists in Windows-1252, so the text survives the conversion on
        // both ways.
        f->WriteString("Grüße ½ – “quoted”");
        f->WriteString("");
        f->WriteBlock();
        f->Commit();
    }
    auto f = TDataFile::CreateLoad(Path("rt.qir"));
    ASSERT_TRUE(f->IsLoadOk());
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->BlockType(), 40);
    EXPECT_EQ(f->ReadLongint(), INT32_MIN);
    EXPECT_EQ(f->ReadSmallint(), INT16_MIN);
    EXPECT_EQ(f->ReadWord(), 65535);
    EXPECT_EQ(SampleBits(f->ReadSingle()), cNoValueBits);
    EXPECT_EQ(f->ReadSingle(), -1e-40f);
    for (double d : doubles) {
        double r = f->ReadDouble();
        // Compares bytes because == takes 0.0 and -0.0 as equal and would let a lost sign pass.
        EXPECT_EQ(std::memcmp(&r, &d, 8), 0) << d;
    }
    for (double d : doubles) {
        double r = f->ReadExtended();
        EXPECT_EQ(std::memcmp(&r, &d, 8), 0) << d;
    }
    // Only that it is a NaN is asked for; its payload bits need not survive.
    EXPECT_TRUE(std::isnan(f->ReadExtended()));
    EXPECT_EQ(f->ReadString(), "Grüße ½ – “quoted”");
    EXPECT_EQ(f->ReadString(), " "); // an empty string reads back as one space
    EXPECT_EQ(f->BlockPos(), f->BlockSize());
    EXPECT_FALSE(f->ReadBlock());
}

// Each header is followed by a block of type 1. An accepted header must leave the reader exactly
// at that block, and a refused one is reported through IsLoadOk, not by an exception.
TEST_F(DataFileTest, HeaderCheck)
{
    struct TCase {
        const char* name;
        Bytes header;
        bool internal;
        bool ok;
    };
    // One word short: 2 + 9 + 2 = 13 bytes of payload where a full header has 15.
    auto hdr14 = TBytes().block(0, TBytes().str("TAVORINDO").u16(1)).b;
    // One byte too long: 15 + 1 = 16. Together with the short one this shows that the size must
    // match exactly.
    auto hdr16 = TBytes().block(0, TBytes().str("TAVORINDO").u16(1).u16(0).raw({0})).b;
    // The payload still has 15 bytes, but the string length 13 claims the nine letters and the
    // four bytes after them, which leaves nothing for the two words.
    auto longLen = TBytes().block(0, TBytes().u16(13).raw({'T', 'A', 'V', 'O', 'R', 'I', 'N', 'D', 'O', 1, 0, 0, 0})).b;
    // The two words may hold other values, as 7 and 9 show, but the magic must match in case, and
    // the internal one counts only while the internal mode is on.
    const TCase cases[] = {
        {"magic", TBytes().header().b, false, true},
        {"other words", TBytes().header("TAVORINDO", 7, 9).b, false, true},
        {"internal magic outside", TBytes().header("QUELMARON").b, false, false},
        {"internal magic inside", TBytes().header("QUELMARON").b, true, true},
        {"case differs", TBytes().header("tavorindo").b, true, false},
        {"14 bytes", hdr14, false, false},
        {"16 bytes", hdr16, false, false},
        {"type 1", TBytes().block(1, TBytes().str("TAVORINDO").u16(1).u16(0)).b, false, false},
        {"length past the block", longLen, false, false},
        {"empty stream", {}, false, false},
    };
    for (const TCase& c : cases) {
        SetDataFileInternalMode(c.internal);
        Bytes raw = c.header;
        Bytes next = TBytes().block(1, TBytes().str("next")).b;
        raw.insert(raw.end(), next.begin(), next.end());
        auto f = TDataFile::CreateLoad(FileOf(raw));
        EXPECT_EQ(f->IsLoadOk(), c.ok) << c.name;
        if (c.ok) {
            ASSERT_TRUE(f->ReadBlock()) << c.name;
            EXPECT_EQ(f->BlockType(), 1) << c.name;
        }
    }
}

// An empty block makes ReadBlock return false, yet its type and size are already taken over. After
// a false result BlockType may thus name the empty block, here 5, and not the last one that was
// read.
TEST_F(DataFileTest, ZeroLengthBlockEndsReading)
{
    TBytes e;
    e.header().block(6, TBytes().str("a")).block(5, TBytes()).block(7, TBytes().str("b"));
    auto f = TDataFile::CreateLoad(FileOf(e.b));
    ASSERT_TRUE(f->IsLoadOk());
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_FALSE(f->ReadBlock());
    EXPECT_EQ(f->BlockType(), 5);
    EXPECT_EQ(f->BlockSize(), 0u);
}

TEST_F(DataFileTest, ReadPastTheBlockRaisesAndEndsTheLoop)
{
    TBytes e;
    // The first block announces a string of 5 bytes and holds 2; the second has 3 bytes where a
    // Longint needs 4.
    e.header().block(6, TBytes().raw({5, 0, 'a', 'b'})).block(8, TBytes().raw({1, 2, 3}));
    auto f = TDataFile::CreateLoad(FileOf(e.b));
    ASSERT_TRUE(f->IsLoadOk());
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_THROW(f->ReadString(), EReadError);
    // A failed read moves the position to the end of the block, so a loop on BlockPos < BlockSize
    // stops after the exception instead of trying the same bytes again.
    EXPECT_EQ(f->BlockPos(), f->BlockSize());
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_THROW(f->ReadLongint(), EReadError);
    // Three bytes would have been enough for a word, but the failed Longint has already used up
    // the block.
    EXPECT_THROW(f->ReadWord(), EReadError);
}

// WriteRecord closes a full block and goes on in a new one of the same type by itself; the loop
// calls NewBlock just once. A record is an 8-byte time and 8 samples of 4 bytes, and it is never
// split between blocks. With a limit of 10000 bytes, 250 records fill it exactly, and the 251st
// passes it and closes the block at 10040.
TEST_F(DataFileTest, DataBlocksCloseAfterTheRecordPast10000Bytes)
{
    const int channels = 8, records = 1000; // 40-byte records
    {
        auto f = TDataFile::CreateSave(Path("d.qir"));
        f->NewBlock(btData);
        float v[channels];
        for (int r = 0; r < records; ++r) {
            for (int c = 0; c < channels; ++c) v[c] = float(r * 10 + c);
            f->WriteRecord(r / 1440.0, v, channels);
        }
        // The last record may have closed its block and left an empty one open. Writing that would
        // add an empty block, which a reader takes as the end of the data.
        if (f->BlockSize() > 0) f->WriteBlock();
        f->Commit();
    }
    auto f = TDataFile::CreateLoad(Path("d.qir"));
    ASSERT_TRUE(f->IsLoadOk());
    std::vector<std::size_t> sizes;
    int r = 0;
    while (f->ReadBlock()) {
        ASSERT_EQ(f->BlockType(), btData);
        sizes.push_back(f->BlockSize());
        while (f->BlockPos() < f->BlockSize()) {
            // Exact comparison is right here: the same division gives the same double, and the
            // file stores all of its bits.
            ASSERT_EQ(f->ReadDouble(), r / 1440.0);
            for (int c = 0; c < channels; ++c) ASSERT_EQ(f->ReadSingle(), float(r * 10 + c));
            ++r;
        }
    }
    EXPECT_EQ(r, records);
    ASSERT_GT(sizes.size(), 1u);
    // The last block is left out, as it holds whatever remains and may be shorter.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
        EXPECT_GT(sizes[i], cDataBlockLimit);
        EXPECT_LE(sizes[i], cDataBlockLimit + 40);
    }
}

// The valid range runs from 0 to 36500 with both ends included. NaN and the infinities must fail
// as well, since a damaged file can hold any bit pattern in place of a time.
TEST_F(DataFileTest, RecordTimePlausibility)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        double t;
        bool ok;
    } cases[] = {{0, true}, {36500, true}, {0.5, true}, {-1e-9, false}, {36500.0001, false}, {nan, false}, {inf, false}, {-inf, false}};
    for (bool internal : {false, true}) {
        SetDataFileInternalMode(internal);
        for (const auto& c : cases) {
            std::vector<std::string> shown;
            EXPECT_EQ(IsValidDataTime(3, c.t, [&](const std::string& s) { shown.push_back(s); }), c.ok) << c.t;
            // The reporter is called once, and only for a bad time in internal mode; otherwise the
            // result alone tells.
            EXPECT_EQ(shown.size(), (internal && !c.ok) ? 1u : 0u) << c.t;
            if (!shown.empty()) {
                EXPECT_EQ(shown[0], "QIR file is defect ! [3]");
            }
        }
    }
    std::string text;
    SetDataFileInternalMode(true);
    // A negative block number leaves the bracketed number out of the text.
    EXPECT_FALSE(IsValidDataTime(-1, -5, [&](const std::string& s) { text = s; }));
    EXPECT_EQ(text, "QIR file is defect !");
    EXPECT_FALSE(IsValidDataTime(0, nan)); // no reporter: just false
}

// An empty block ends the reading. Empty blocks to the end are a file as the
// cut of no channel writes it; a block with data behind them (filler in the
// middle of a file) would be lost unseen, and the reader says the file breaks off.
TEST_F(DataFileTest, DataAfterAnEmptyBlockIsADefect)
{
    const struct {
        const char* Layout; // D a block with data, E an empty one
        bool Cut;
    } cases[] = {{"DED", true}, {"DEEEED", true}, {"DEE", false}, {"DE", false}, {"DD", false}};
    for (bool ahead : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Layout) + (ahead ? " ahead" : ""));
            {
                auto f = TDataFile::CreateSave(Path("e.qir"));
                for (const char* k = c.Layout; *k; ++k) {
                    f->NewBlock(btModule);
                    if (*k == 'D') f->WriteString("M");
                    f->WriteBlock();
                }
                f->Commit();
            }
            auto f = TDataFile::CreateLoad(Path("e.qir"));
            ASSERT_TRUE(f->IsLoadOk());
            if (ahead) f->ReadAhead();
            std::size_t read = 0;
            while (f->ReadBlock()) ++read;
            const std::string layout = c.Layout;
            // Reading stops at the first empty block, so the count is the index of the first E, or
            // the full length without one: DEEEED gives 1 and DD gives 2.
            EXPECT_EQ(read, layout.find('E') == std::string::npos ? layout.size() : layout.find('E'));
            EXPECT_FALSE(f->ReadBlock()); // the reading has ended
            EXPECT_EQ(f->IsStreamCut(), c.Cut);
            EXPECT_EQ(f->BrokeOff(), c.Cut);
            // The text is formed for the intact layouts too. It only states how many blocks were
            // read, so whoever shows it must ask BrokeOff first.
            EXPECT_EQ(QirFileBreaksOffText("e.qir", *f), "ERROR: The file [e.qir] breaks off after block " +
                                                             std::to_string(read) + ": it is damaged or incomplete !");
        }
}

// Blocks of a file written with varied, poorly compressible content.
std::vector<Bytes> WriteVariedFile(const std::string& path, int count)
{
    std::vector<Bytes> blocks;
    auto f = TDataFile::CreateSave(path);
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        // Types run from 1 to 22 and never take 0, the type of the header.
        f->NewBlock(uint16_t(1 + i % 22));
        Bytes b;
        // Gives 1 to 900 values, so no block is empty, which would end the reading early, and the
        // largest payload is 1800 bytes.
        int n = 1 + int(seed % 900);
        for (int k = 0; k < n; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 23, because the low bits of such a generator repeat after a few
            // steps and would compress well.
            b.push_back(uint8_t(seed >> 16));
        }
        for (uint8_t x : b) f->WriteSmallint(int16_t(x)); // 2 bytes each
        Bytes payload;
        // A value up to 255 written as a Smallint is its byte followed by 00.
        for (uint8_t x : b) payload.insert(payload.end(), {x, 0});
        blocks.push_back(payload);
        f->WriteBlock();
    }
    f->Commit();
    return blocks;
}

// Cuts the file at growing lengths and checks that a longer file never yields fewer whole blocks.
// Cut 0 is an empty file, which still opens but fails the header check.
TEST_F(DataFileTest, TruncatedFileYieldsTheCompleteBlocksBeforeTheCut)
{
    auto blocks = WriteVariedFile(Path("v.qir"), 60);
    Bytes z = ReadAll(Path("v.qir"));
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut < z.size(); cut += 97) cuts.push_back(cut);
    cuts.push_back(z.size() - 1); // only the trailer is cut short
    cuts.push_back(z.size());
    // The same with the blocks inflated ahead on their own thread.
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead);
        // -1 stands for no accepted header so far, 0 for a header without a whole block behind it.
        // As the cuts grow, the value can only rise.
        int lastWhole = -1;
        for (std::size_t cut : cuts) {
            WriteAll(Path("cut.qir"), Bytes(z.begin(), z.begin() + std::ptrdiff_t(cut)));
            auto f = TDataFile::CreateLoad(Path("cut.qir"));
            if (!f->IsLoadOk()) {
                EXPECT_EQ(lastWhole, -1) << cut; // once the header came through, it stays
                continue;
            }
            if (ahead) f->ReadAhead();
            int whole = 0;
            while (f->ReadBlock()) {
                // A block that the cut runs through is still delivered, with the size of what was
                // left of it. It is recognised by being smaller than the payload written, and it
                // is not counted as whole.
                if (f->BlockSize() < blocks[std::size_t(whole)].size()) { // cut short: at the end only
                    // The position already stands at the end, so a loop over the fields does not
                    // touch the incomplete data.
                    EXPECT_EQ(f->BlockPos(), f->BlockSize());
                    EXPECT_TRUE(f->BrokeOff()); // a read in it fails because of the break
                    EXPECT_FALSE(f->ReadBlock());
                    break;
                }
                // Reads only the first value. The next ReadBlock skips the unread rest, so a
                // reader need not use up a block.
                ASSERT_EQ(f->ReadSmallint(), int16_t(blocks[std::size_t(whole)][0]));
                ++whole;
            }
            EXPECT_GE(whole, lastWhole) << cut;
            // The reader can tell a cut file from a whole one, down to the trailer.
            EXPECT_EQ(f->IsStreamCut(), cut != z.size()) << cut;
            EXPECT_EQ(f->BrokeOff(), cut != z.size()) << cut;
            // ... and names the last block read whole (the header not counted).
            EXPECT_EQ(f->WholeBlocks(), std::size_t(whole) + 1) << cut;
            EXPECT_EQ(QirFileBreaksOffReason(*f),
                      "It breaks off after block " + std::to_string(whole) + ": it is damaged or incomplete.");
            lastWhole = whole;
        }
        // The last cut is the full size, so all 60 blocks must have come through by then.
        EXPECT_EQ(lastWhole, 60);
    }
    // A reader dropped while blocks are inflated ahead stops its thread.
    auto f = TDataFile::CreateLoad(Path("v.qir"));
    ASSERT_TRUE(f->IsLoadOk());
    f->ReadAhead();
    ASSERT_TRUE(f->ReadBlock());
    ASSERT_TRUE(f->ReadBlock());
    f.reset();
}

// Damages one byte at a time. The reader may refuse the header, stop early or deliver wrong
// content, but no exception other than EReadError may come out and the reading must end.
TEST_F(DataFileTest, DamagedStreamEndsQuietly)
{
    WriteVariedFile(Path("v.qir"), 30);
    Bytes z = ReadAll(Path("v.qir"));
    for (std::size_t pos = 0; pos < z.size(); pos += 13) {
        Bytes bad = z;
        // XOR with a value other than zero changes the byte for certain; 0x5A flips four of its
        // bits.
        bad[pos] ^= 0x5A;
        WriteAll(Path("bad.qir"), bad);
        auto f = TDataFile::CreateLoad(Path("bad.qir"));
        if (!f->IsLoadOk()) continue;
        int n = 0;
        // The file has 30 blocks. The bound of 1000 turns a reader that never ends into a failed
        // test instead of a hanging one.
        while (f->ReadBlock() && n < 1000) {
            // The blocks hold arbitrary numbers, so reading them as strings soon meets a length
            // that passes the end. That EReadError is expected, and the next block can still be
            // read.
            try {
                while (f->BlockPos() < f->BlockSize()) f->ReadString();
            } catch (const EReadError&) {
            }
            ++n;
        }
        EXPECT_LT(n, 1000);
    }
}

TEST_F(DataFileTest, OverlongStringIsCutAndOverlongBlockRefused)
{
    {
        auto f = TDataFile::CreateSave(Path("big.qir"));
        f->NewBlock(btChannel);
        f->WriteString(std::string(70000, 'a'));
        // The string length is a 16-bit field, so 70000 characters are cut to 65535. With the two
        // length bytes the block has 65537, which its own 16-bit length cannot express, so
        // WriteBlock refuses it.
        EXPECT_EQ(f->BlockSize(), 2u + 65535u);
        EXPECT_THROW(f->WriteBlock(), EWriteError);
        // NewBlock drops the refused block, and the writer goes on as usual. The single block
        // found when reading shows that nothing of the refused one got into the stream.
        f->NewBlock(btChannel);
        f->WriteString(std::string(65533, 'b')); // 65535 bytes with the length
        f->WriteBlock();
        f->Commit();
    }
    auto f = TDataFile::CreateLoad(Path("big.qir"));
    ASSERT_TRUE(f->IsLoadOk());
    ASSERT_TRUE(f->ReadBlock());
    EXPECT_EQ(f->ReadString(), std::string(65533, 'b'));
    EXPECT_FALSE(f->ReadBlock());
}

// Readers share a file, here and in another process; a reader keeps writers
// out, and a writer replacing a file keeps readers out until it is done.
TEST_F(DataFileTest, ReadersShareAndAWriterExcludesEveryone)
{
    EXPECT_THROW(TDataFile::CreateLoad(Path("missing.qir")), EFOpenError);
    EXPECT_THROW(TDataFile::CreateSave(Path("no/such/dir.qir")), EFCreateError);
    // Returns the writer still open and uncommitted. As long as the caller keeps it, the target
    // stays reserved for it.
    auto save = [&](double start) {
        auto w = TDataFile::CreateSave(Path("x.qir"));
        w->NewBlock(btStart);
        w->WriteDouble(start);
        w->WriteBlock();
        return w;
    };
    auto startOf = [](TDataFile& r) {
        EXPECT_TRUE(r.IsLoadOk());
        EXPECT_TRUE(r.ReadBlock());
        return r.ReadDouble();
    };
    {
        auto w = save(1.0);
        EXPECT_THROW(TDataFile::CreateLoad(Path("x.qir")), EFOpenError); // not there before the commit
        // The first writer excludes a second one even though no file of that name exists yet.
        EXPECT_THROW(TDataFile::CreateSave(Path("x.qir")), EFCreateError);
        w->Commit();
    }
    {
        auto r1 = TDataFile::CreateLoad(Path("x.qir"));
        auto r2 = TDataFile::CreateLoad(Path("x.qir"));
        // A reader in another process, as a second program opens the file.
        const std::string path = Path("x.qir");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Opening the path anew matters: flock belongs to the open file description, and a
            // descriptor inherited through fork would share the lock of the parent. LOCK_NB makes
            // a conflict fail at once instead of waiting, and _exit keeps the child from going on
            // with the test run.
            const int fd = ::open(path.c_str(), O_RDONLY);
            ::_exit(fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(startOf(*r1), 1.0);
        EXPECT_EQ(startOf(*r2), 1.0);
        // Caught by hand instead of with EXPECT_THROW, because the message must also say why the
        // file was refused.
        try {
            TDataFile::CreateSave(Path("x.qir"));
            ADD_FAILURE() << "a file being read was replaced";
        } catch (const EFCreateError& e) {
            EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
        }
    }
    {
        // This time an old file is there, so the reader is refused for the writer's sake and not
        // because the file is missing.
        auto w = save(2.0);
        try {
            TDataFile::CreateLoad(Path("x.qir"));
            ADD_FAILURE() << "a file being replaced was opened";
        } catch (const EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find("being written"), std::string::npos) << e.what();
        }
        w->Commit();
    }
    auto r = TDataFile::CreateLoad(Path("x.qir"));
    EXPECT_EQ(startOf(*r), 2.0);
}

// Only a regular file is an input: a FIFO without a writer, a socket, a device
// and a folder are refused at once with the file's name and why, and the
// FIFO is never opened so that it waits (the release lets a reader that
// waits there go, so a regression fails instead of hanging).
TEST_F(DataFileTest, AnInputThatIsNoRegularFileIsRefusedAtOnce)
{
    for (const TSpecialFile& f : MakeSpecialFiles(Path(""))) {
        SCOPED_TRACE(f.sKind);
        const TFifoRelease release(Path("fifo.qir"));
        try {
            TDataFile::CreateLoad(f.sPath);
            ADD_FAILURE() << "opened";
        } catch (const EFOpenError& e) {
            // The message must name the path in quotes, while Reason holds the cause alone, so
            // each is checked by itself.
            EXPECT_NE(std::string(e.what()).find("\"" + f.sPath + "\""), std::string::npos) << e.what();
            EXPECT_EQ(e.Reason(), rsAfNotRegular.Text());
        }
    }
    // A link to a regular file is read as the file.
    TDataFile::CreateSave(Path("real.qir"))->Commit();
    ASSERT_EQ(::symlink(Path("real.qir").c_str(), Path("link.qir").c_str()), 0);
    EXPECT_TRUE(TDataFile::CreateLoad(Path("link.qir"))->IsLoadOk());
}

// A save that cannot finish (a killed program, a full disk) leaves the file
// that was there, and nothing that looks whole.
TEST_F(DataFileTest, UnfinishedSaveLeavesTheOldFile)
{
    // With close false the writer is destroyed at the end of the lambda without a Commit, as when
    // a job is given up.
    auto writeStart = [&](double start, bool close) {
        auto f = TDataFile::CreateSave(Path("s.qir"));
        f->NewBlock(btStart);
        f->WriteDouble(start);
        f->WriteBlock();
        if (close) f->Commit();
    };
    auto startOf = [&]() {
        auto f = TDataFile::CreateLoad(Path("s.qir"));
        EXPECT_TRUE(f->IsLoadOk());
        EXPECT_TRUE(f->ReadBlock());
        const double d = f->ReadDouble();
        EXPECT_FALSE(f->ReadBlock());
        // Comes after the last ReadBlock on purpose, since only then is it known whether the
        // stream is complete.
        EXPECT_FALSE(f->IsStreamCut());
        return d;
    };
    // Skips names that start with a dot, because a killed process cannot remove its temporary
    // files.
    auto visible = [&]() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FDir))
            if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
        return names;
    };
    writeStart(1.0, true);
    writeStart(2.0, false); // freed without Commit: discarded
    EXPECT_EQ(startOf(), 1.0);
    EXPECT_EQ(visible(), std::vector<std::string>{"s.qir"});

    // Killed in the middle of the data, and stopped by a full disk (a file size
    // limit gives the EFBIG a full disk gives as ENOSPC).
    enum { Killed, DiskFull } modes[] = {Killed, DiskFull};
    for (auto mode : modes) {
        // The save runs in a child process, since it is killed or limited there and the test
        // itself must go on.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The exit code becomes 0 only if EWriteError arrives. A save that succeeds against
            // expectation, or another exception, leaves 3 and fails the check on the disk-full
            // run.
            int rc = 3;
            try {
                if (mode == DiskFull) {
                    // By default SIGXFSZ ends the process. When it is ignored, the write past the
                    // limit fails with an error that the writer can report.
                    std::signal(SIGXFSZ, SIG_IGN);
                    rlimit lim{20000, 20000};
                    ::setrlimit(RLIMIT_FSIZE, &lim);
                }
                auto f = TDataFile::CreateSave(Path("s.qir"));
                f->NewBlock(btData);
                float v[16];
                uint32_t seed = 7;
                // 20000 records of 8 + 16 * 4 = 72 bytes make 1.44 million bytes of poorly
                // compressible data, far beyond the limit of 20000 bytes. The kill at record 10000
                // comes after some 720000 bytes, well into the data.
                for (int r = 0; r < 20000; ++r) {
                    for (float& x : v) x = float(seed = seed * 1103515245u + 12345u);
                    f->WriteRecord(r, v, 16);
                    if (mode == Killed && r == 10000) ::kill(::getpid(), SIGKILL);
                }
                f->WriteBlock();
                f->Commit();
            } catch (const EWriteError&) {
                rc = 0;
            } catch (...) {
            }
            // Leaves the child without returning into the test framework, which would otherwise
            // run the remaining tests a second time.
            _exit(rc);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (mode == Killed) { EXPECT_TRUE(WIFSIGNALED(status)); }
        else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the full disk must be reported";
        EXPECT_EQ(startOf(), 1.0) << mode;
        EXPECT_EQ(visible(), std::vector<std::string>{"s.qir"}) << mode;
    }
    writeStart(3.0, true); // the leftovers of the killed save are no obstacle
    EXPECT_EQ(startOf(), 3.0);
}

// Only an explicit success puts a file in place: a writer left by an
// exception, closed or freed leaves the old file as it was. A failed job that
// keeps its partial output (CommitNew) does so only where no file stood.
TEST_F(DataFileTest, OnlyAnExplicitCommitReplacesAFile)
{
    // End runs while the writer is still open and its block is complete, so the way it finishes is
    // the only difference between the cases.
    auto write = [&](double start, const std::function<void(TDataFile&)>& End) {
        auto f = TDataFile::CreateSave(Path("c.qir"));
        f->NewBlock(btStart);
        f->WriteDouble(start);
        f->WriteBlock();
        End(*f);
    };
    auto startOf = [&]() {
        auto f = TDataFile::CreateLoad(Path("c.qir"));
        EXPECT_TRUE(f->IsLoadOk());
        EXPECT_TRUE(f->ReadBlock());
        return f->ReadDouble();
    };
    write(1.0, [](TDataFile& f) { f.Commit(); });
    const Bytes good = ReadAll(Path("c.qir"));
    // The exception leaves the lambda and destroys the writer on its way, which must count as
    // giving up.
    EXPECT_THROW(write(2.0, [](TDataFile&) { throw EWriteError("the job failed"); }), EWriteError);
    write(3.0, [](TDataFile& f) { f.Discard(); });
    write(4.0, [](TDataFile& f) {
        f.Discard();
        EXPECT_THROW(f.Commit(), EWriteError); // a discarded file is no success
    });
    // CommitNew reports an existing target by returning false, whereas Commit after Discard
    // throws.
    write(5.0, [](TDataFile& f) { EXPECT_FALSE(f.CommitNew()); });
    EXPECT_EQ(ReadAll(Path("c.qir")), good);
    EXPECT_EQ(startOf(), 1.0);

    fs::remove(Path("c.qir"));
    write(6.0, [](TDataFile& f) { EXPECT_TRUE(f.CommitNew()); });
    EXPECT_EQ(startOf(), 6.0);
    // A file that came while the job ran is not replaced either.
    fs::remove(Path("c.qir"));
    // The file appears after CreateSave, so CommitNew must look at the moment of the commit and
    // not rely on what was there at the start.
    write(7.0, [&](TDataFile& f) {
        std::ofstream(Path("c.qir")) << "meanwhile";
        EXPECT_FALSE(f.CommitNew());
    });
    std::ifstream in(Path("c.qir"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "meanwhile");
    std::vector<std::string> names;
    // Lists names with a leading dot too, as no process was killed here and nothing may be left
    // over.
    for (const auto& e : fs::directory_iterator(FDir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"c.qir"}); // no temporary or lock file left
}

TEST_F(DataFileTest, CopyBlockTakesTheWholePayload)
{
    {
        auto f = TDataFile::CreateSave(Path("src.qir"));
        f->NewBlock(btModule);
        f->WriteString("A");
        f->WriteString("B");
        f->WriteBlock();
        f->Commit();
    }
    {
        auto src = TDataFile::CreateLoad(Path("src.qir"));
        ASSERT_TRUE(src->IsLoadOk());
        ASSERT_TRUE(src->ReadBlock());
        EXPECT_EQ(src->ReadString(), "A"); // partly read
        auto dst = TDataFile::CreateSave(Path("dst.qir"));
        // Takes over type and payload from the source without a NewBlock before it. The copy
        // ignores the read position, so the string already read is included, and WriteBlock is
        // still needed to put the block into the stream.
        dst->CopyBlock(*src);
        EXPECT_EQ(dst->BlockType(), btModule);
        dst->WriteBlock();
        dst->Commit();
    }
    EXPECT_EQ(Inflate(ReadAll(Path("dst.qir"))), Inflate(ReadAll(Path("src.qir"))));
}

// A stream deflated in pieces on threads holds the very bytes the one-piece
// writer's stream holds and is one whole zlib stream (uncompress checks its
// end and checksum): no records, a few, and a stream of several pieces.
TEST_F(DataFileTest, StreamDeflatedInPiecesHoldsTheSameBytes)
{
    for (int records : {0, 3, 150000}) { // 150000 records of 40 bytes: six pieces
        SCOPED_TRACE(records);
        auto write = [&](const std::string& name, bool bPieces) {
            auto f = TDataFile::CreateSave(Path(name));
            // Switched on before the first block is begun, so the whole stream goes through the
            // pieces.
            if (bPieces) f->DeflateAhead();
            f->NewBlock(btStart);
            f->WriteDouble(4525.5);
            f->WriteBlock();
            f->NewBlock(btData);
            uint32_t seed = 1;
            float v[8];
            for (int r = 0; r < records; ++r) {
                for (float& x : v) {
                    seed = seed * 1103515245u + 12345u;
                    x = float(seed >> 8) / 1000.0f;
                }
                f->WriteRecord(r / 86400.0, v, 8);
            }
            // With 0 records the data block is empty and is left out, so the file then holds just
            // the header and the start block.
            if (f->BlockSize() > 0) f->WriteBlock();
            f->Commit();
        };
        write("one.qir", false);
        write("pieces.qir", true);
        const Bytes one = ReadAll(Path("one.qir")), pieces = ReadAll(Path("pieces.qir"));
        ASSERT_GE(pieces.size(), 2u);
        EXPECT_EQ(pieces[0], 0x78);
        EXPECT_EQ(pieces[1], 0x01);
        // 4096 bytes cover all that is not a record. For 150000 records that is 19 for the header,
        // 12 for the start block and 4 for each of 598 data blocks, 2423 in all.
        Bytes a(std::size_t(40) * records + 4096), b(a.size());
        uLongf na = a.size(), nb = b.size();
        ASSERT_EQ(uncompress(a.data(), &na, one.data(), one.size()), Z_OK);
        ASSERT_EQ(uncompress(b.data(), &nb, pieces.data(), pieces.size()), Z_OK);
        a.resize(na);
        b.resize(nb);
        // Compared inside EXPECT_TRUE so that a failure does not print millions of bytes.
        EXPECT_TRUE(a == b);

        auto f = TDataFile::CreateLoad(Path("pieces.qir"));
        ASSERT_TRUE(f->IsLoadOk());
        std::size_t bytes = 0;
        while (f->ReadBlock()) bytes += 4 + f->BlockSize();
        // 19 is the header block, 4 + 15. With 3 records the loop counts 12 + 124 = 136 bytes, and
        // nb is 155.
        EXPECT_EQ(bytes, nb - 19); // every block after the header
        EXPECT_FALSE(f->IsStreamCut());
    }
}

// A writer deflating in pieces that is not committed (a failed or cancelled
// job) stops its threads and leaves the old file as it was.
TEST_F(DataFileTest, UncommittedPiecesLeaveTheOldFile)
{
    WriteAll(Path("old.qir"), {1, 2, 3});
    {
        auto f = TDataFile::CreateSave(Path("old.qir"));
        f->DeflateAhead();
        f->NewBlock(btData);
        const float v[8] = {};
        // About 4 million bytes, so deflating is well under way when the writer is destroyed at
        // the end of this scope, which must happen before the folder is checked.
        for (int r = 0; r < 100000; ++r) f->WriteRecord(r, v, 8);
    }
    EXPECT_EQ(ReadAll(Path("old.qir")), (Bytes{1, 2, 3}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(FDir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"old.qir"});
}

// ---- independent check with Python's zlib and struct ----

bool HavePython() { return std::system("python3 -c 'import zlib, struct' >/dev/null 2>&1") == 0; }

// Finds the script through QIR_TEST_SOURCE_DIR if that is set, else beside this source file, which
// needs the path compiled into __FILE__ to be valid where the test runs.
std::string Script()
{
    const char* src = std::getenv("QIR_TEST_SOURCE_DIR");
    fs::path p = src ? fs::path(src) / "datafile/tests/qir_blocks.py" : fs::path(__FILE__).parent_path() / "qir_blocks.py";
    return p.string();
}

// Collects standard output only. A command that cannot be started gives an empty string, and one
// that ends with an error fails the test at pclose.
std::string RunCapture(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << cmd;
    return out;
}

std::string Hex(const Bytes& b)
{
    std::string s;
    // Two digits and the terminating zero that snprintf writes.
    char t[3];
    for (uint8_t x : b) {
        std::snprintf(t, sizeof t, "%02x", x);
        s += t;
    }
    return s;
}

TEST_F(DataFileTest, PythonDecodesOurFileBlockByBlock)
{
    if (!HavePython()) GTEST_SKIP() << "python3 with zlib not found";
    {
        auto f = TDataFile::CreateSave(Path("py.qir"));
        f->NewBlock(btStart);
        f->WriteDouble(8766.5);
        f->WriteBlock();
        f->NewBlock(btUnit);
        f->WriteString("°C");
        f->WriteBlock();
        f->NewBlock(btData);
        float v[2] = {1.5f, GapValue};
        for (int r = 0; r < 700; ++r) f->WriteRecord(r, v, 2); // two blocks
        f->WriteBlock();
        f->Commit();
    }
    // The script prints one line per block: type, payload size and payload in lower-case hex. The
    // header appears too, as block 0 with 15 bytes.
    std::string expected = "0 15 " + Hex(TBytes().str("TAVORINDO").u16(1).u16(0).b) + "\n";
    expected += "2 8 " + Hex(TBytes().f64(8766.5).b) + "\n";
    expected += "7 4 " + Hex(TBytes().str("\xB0" "C").b) + "\n";
    TBytes d1, d2;
    // Mirrors the closing rule of WriteRecord: a record still goes into the first block while its
    // size is not past the limit. With 16-byte records and a limit of 10000 that is 626 records or
    // 10016 bytes, and the other 74 make 1184.
    for (int r = 0; r < 700; ++r) (d1.b.size() <= cDataBlockLimit ? d1 : d2).f64(r).f32(1.5f).raw({0xFE, 0xFF, 0xFF, 0xFF});
    expected += "8 " + std::to_string(d1.b.size()) + " " + Hex(d1.b) + "\n";
    expected += "8 " + std::to_string(d2.b.size()) + " " + Hex(d2.b) + "\n";
    EXPECT_EQ(RunCapture("python3 '" + Script() + "' dump '" + Path("py.qir") + "'"), expected);
}

// Turns each block into one line of text and compares the list, so order, types and values are
// checked together. A type without a case would show up as its number and a colon.
TEST_F(DataFileTest, ReadsAFileBuiltByPython)
{
    if (!HavePython()) GTEST_SKIP() << "python3 with zlib not found";
    RunCapture("python3 '" + Script() + "' build '" + Path("built.qir") + "'");
    auto f = TDataFile::CreateLoad(Path("built.qir"));
    ASSERT_TRUE(f->IsLoadOk());
    std::vector<std::string> got;
    // Set by the module block and used by the data blocks, whose records carry no channel count.
    // The module block must therefore come first in the file.
    int channels = 0;
    // Puts a bar after each string, the last included, so the number of bars is the number of
    // strings.
    auto strings = [&] {
        std::string s;
        while (f->BlockPos() < f->BlockSize()) s += f->ReadString() + "|";
        return s;
    };
    while (f->ReadBlock()) {
        std::ostringstream o;
        o << f->BlockType() << ":";
        switch (f->BlockType()) {
        // Several reads in one chain rely on << evaluating its operands from left to right, which
        // C++ guarantees since C++17. Before that, the fields could be read in another order.
        case btCreator: o << f->ReadString() << "," << f->ReadWord() << "," << f->ReadWord(); break;
        case btStart: o << f->ReadDouble(); break;
        case btModule: {
            std::string s = strings();
            channels = int(std::count(s.begin(), s.end(), '|'));
            o << s;
            break;
        }
        case btClassVersion:
            while (f->BlockPos() < f->BlockSize()) o << std::hex << f->ReadWord() << "/" << f->ReadWord() << std::dec << ";";
            break;
        case btChannel:
        case btUnit:
        case btLoggerName: o << strings(); break;
        case btLimits:
            while (f->BlockPos() < f->BlockSize()) o << f->ReadWord() << "," << f->ReadWord() << "," << f->ReadSingle() << "," << f->ReadSingle() << ";";
            break;
        case btCalibration:
            while (f->BlockPos() < f->BlockSize()) {
                // One entry is a word, a string, a double and four singles, and entries follow
                // each other without a count until the block ends.
                o << f->ReadWord() << "," << f->ReadString() << "," << f->ReadDouble();
                for (int i = 0; i < 4; ++i) o << "," << f->ReadSingle();
                o << ";";
            }
            break;
        case btClockDiff:
            while (f->BlockPos() < f->BlockSize()) o << f->ReadDouble() << ";";
            break;
        case btData:
            while (f->BlockPos() < f->BlockSize()) {
                double t = f->ReadDouble();
                // Without a valid time the rest of the block cannot be trusted to be in step, so
                // it is left, and reading goes on with the next block.
                if (!IsValidDataTime(0, t)) {
                    break;
                }
                // Times are in days, so times 1440 gives minutes. Rounding is needed because
                // 1/1440 has no exact binary form and the product may fall just below 1.
                o << std::lround(t * 1440) << "=";
                for (int c = 0; c < channels; ++c) {
                    float v = f->ReadSingle();
                    uint32_t bits = SampleBits(v);
                    // The markers are tested before the conversion, as turning a NaN into an int
                    // is undefined. Other values appear in tenths: 21.5 gives 215.
                    o << (bits == cNoValueBits ? "NV" : bits == cGapValueBits ? "GAP" : std::to_string(int(v * 10))) << ",";
                }
                o << ";";
            }
            break;
        }
        got.push_back(o.str());
    }
    const std::vector<std::string> expected = {
        "1:qirta_reader.exe,3,14",
        "2:8766.5",
        "3:QirTa 1234|QirTa 1234|",
        "5:6601/203;6601/203;",
        "6:Temperatur|Feuchte|",
        "7:°C|%rF|",
        "11:2,1,25,0;0,0,0,0;",
        "12:1,Kalibriert ü,45000.2,1,1.5,99,100;0, ,0,0,0,0,0;",
        "13:Kühlraum| |",
        "15:-1.5;100000;",
        "8:0=215,400,;1=NV,410,;",
        "8:2=GAP,GAP,;",
    };
    EXPECT_EQ(got, expected);
}

} // namespace
