/*
 * Checks the MAT writer on three levels: single elements as exact hex bytes, whole files read back
 * through TMatReader, and the file stream against the memory stream. The file tests follow the
 * order the writer needs: open, set MatValues to the row count, begin the matrix, write records,
 * end it and close. The writer keeps its state in globals, including the open tags and MatValues,
 * so the fixture resets what one test could leave to the next.
 */
#include "tools/mat/uMat.h"
#include "tools/mat/uMat2.h"

#include "foundation/tests/TempDir.h"
#include "foundation/uClock.h"
#include "foundation/uDateTime.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uWinTools1V4.h"
#include "tools/mat/tests/MatReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string Hex(const std::string& s)
{
    static const char* d = "0123456789ABCDEF";
    std::string h;
    // Unsigned, because a negative char would make c >> 4 a negative index into the digits.
    for (unsigned char c : s) {
        if (!h.empty()) h += ' ';
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

// Takes a plain function pointer, so the lambdas passed to it must not capture anything.
std::string Bytes(void (*Write)(TMtlStream&))
{
    TMtlMemoryStream m;
    Write(m);
    return Hex(m.Bytes);
}

} // namespace

// The element forms of names and character data, byte for byte.
TEST(MatElements, SmallAndFullForms)
{
    struct TCase {
        const char* what;
        void (*write)(TMtlStream&);
        const char* bytes;
    };
    // Small form ends at 4 data bytes: "ab" is 2 units or 4 bytes and fits, "abc" is 6 bytes and
    // needs a full tag plus 2 of padding. In the last case 0x30 is 48: flags 16, dimensions 16,
    // empty name 8 and small data 8. Its text has 3 UTF-8 bytes, yet the dimensions say 1 by 2,
    // since characters are counted after conversion.
    const TCase cases[] = {
        {"name of 3 bytes: small", [](TMtlStream& s) { WriteMtlArrayName(s, "QIR"); }, "01 00 03 00 51 49 52 00"},
        {"name of 4 bytes: small", [](TMtlStream& s) { WriteMtlArrayName(s, "ABCD"); }, "01 00 04 00 41 42 43 44"},
        {"empty name: small, 0 bytes", [](TMtlStream& s) { WriteMtlArrayName(s, ""); }, "01 00 00 00 00 00 00 00"},
        {"name of 6 bytes: full, padded to 8", [](TMtlStream& s) { WriteMtlArrayName(s, "InfoSN"); },
         "01 00 00 00 06 00 00 00 49 6E 66 6F 53 4E 00 00"},
        {"2 characters: small", [](TMtlStream& s) { WriteMtlCharData(s, "ab"); }, "04 00 04 00 61 00 62 00"},
        {"3 characters: 6 bytes and 2 of padding", [](TMtlStream& s) { WriteMtlCharData(s, "abc"); },
         "04 00 00 00 06 00 00 00 61 00 62 00 63 00 00 00"},
        {"a byte above 127 keeps its value", [](TMtlStream& s) { WriteMtlCharData(s, "\xB0"); }, "04 00 02 00 B0 00 00 00"},
        {"array flags", [](TMtlStream& s) { WriteMtlArrayFlags(s, mxCHAR_CLASS); },
         "06 00 00 00 08 00 00 00 04 00 00 00 00 00 00 00"},
        {"dimensions", [](TMtlStream& s) { WriteMtlDimensions(s, {1, 3}); },
         "05 00 00 00 08 00 00 00 01 00 00 00 03 00 00 00"},
        {"degree sign of a UTF-8 text in the code page", [](TMtlStream& s) { WriteMtlCharVar(s, "", "°C"); },
         "0E 00 00 00 30 00 00 00 06 00 00 00 08 00 00 00 04 00 00 00 00 00 00 00 05 00 00 00 08 00 00 00 "
         "01 00 00 00 02 00 00 00 01 00 00 00 00 00 00 00 04 00 04 00 B0 00 43 00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Bytes(c.write), c.bytes);
        // Also holds for the variable case, which opens a tag of its own and must have closed it.
        EXPECT_EQ(MtlOpenTags(), 0u);
    }
}

TEST(MatElements, HeaderIsCutOrPaddedTo124Bytes)
{
    // One text is shorter than the field and one is longer, covering both padding and cutting.
    for (const std::string& text : {std::string("MATLAB 5.0 MAT-file"), std::string(200, 'x')}) {
        TMtlMemoryStream m;
        WriteMtlHeader(m, text);
        ASSERT_EQ(m.Bytes.size(), 128u);
        // Appending 124 blanks before cutting gives the expected field for either length.
        EXPECT_EQ(m.Bytes.substr(0, 124), (text + std::string(124, ' ')).substr(0, 124));
        // The version 0x0100 with its low byte first, followed by the letters IM.
        EXPECT_EQ(Hex(m.Bytes.substr(124)), "00 01 49 4D");
    }
}

TEST(MatElements, CompleteWithoutPrimeRaises)
{
    // The tag stack outlives a test; an entry left by an earlier failure would let the call below
    // find a tag and not raise.
    ClearMtlTags();
    try {
        CompleteMtlTag();
        FAIL();
    } catch (const EMtlHeaderError& e) {
        EXPECT_STREQ(e.what(), "PrimeMtlTag must be called before CompleteMtlTag");
    }
}

// Nested elements: each size runs from the end of its tag to the end of its data.
TEST(MatElements, CellOfRowsWithAnEmptyOne)
{
    TMtlMemoryStream m;
    WriteMtlHeader(m, "");
    WriteMtlCellVar(m, "InfoSN", {"", "123", "ab"});
    const TMatFile f = TMatReader(m.Bytes).Read();
    ASSERT_EQ(f.Vars.size(), 1u);
    const TMatVar& v = f.Vars[0];
    EXPECT_EQ(v.Class, mxCELL_CLASS);
    EXPECT_EQ(v.Dims, (std::vector<int32_t>{3, 1}));
    ASSERT_EQ(v.Cells.size(), 3u);
    // An empty text is still a complete matrix element, with 1 row and 0 columns, so the cell
    // keeps its count of 3.
    EXPECT_EQ(v.Cells[0].Dims, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(v.Cells[1].Chars, "123");
    EXPECT_EQ(v.Cells[2].Chars, "ab");
    EXPECT_EQ(v.Cells[0].Name, "");
    // The outer size was patched after the nested ones, and it must cover all of them up to the
    // last byte.
    EXPECT_EQ(v.End, m.Bytes.size());
}

class MatFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, when the file may still be open. It comes
        // before Tmp is destroyed, so the file is closed while its directory object still exists.
        if (MatIsOpen()) MatClose();
        MatSetMaxRecords(0xFFFFFFFFu);
        MatValues.clear();
    }
    TTempDir Tmp;
    std::string File() const { return Tmp.Path() + "out.mat"; }
    // Lists everything in the directory, so a temporary file left behind shows up. The iteration
    // order is unspecified; comparing more than one name would need sorting.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(Tmp.Path())) n.push_back(e.path().filename().string());
        return n;
    }
};

// A matrix written column by column; the file takes its name only when closed.
TEST_F(MatFileTest, RecordMatrixIsPatchedOnEnd)
{
    auto clock = std::make_shared<TFakeClock>();
    clock->SetDateTime(EncodeDate(2012, 5, 10) + EncodeTime(14, 5, 33, 0));
    SetClock(clock);
    ASSERT_TRUE(MatOpen(File()));
    // The clock is reset right after opening, so the 14:05:33 expected below must have been taken
    // by MatOpen and not by the close.
    SetClock(nullptr);
    EXPECT_FALSE(std::filesystem::exists(File()));
    MatWriteChar("InfoStartTime", "2012-05-22");
    MatWriteScalar("InfoStartTime_2000_01_01", 4525.5);
    // The size of MatValues sets the number of rows and has to be right before MatBeginMatrix.
    MatValues.assign(3, 0);
    MatBeginMatrix();
    for (int i = 0; i < 5; ++i) {
        MatValues = {i * 10.0, i + 0.5, i == 2 ? std::numeric_limits<double>::quiet_NaN() : -i};
        EXPECT_TRUE(MatWriteRecord());
    }
    MatEndMatrix();
    EXPECT_EQ(MtlOpenTags(), 0u);
    ASSERT_TRUE(MatClose());
    EXPECT_EQ(Names(), std::vector<std::string>{"out.mat"});

    const TMatFile f = TMatReader::ReadFile(File());
    EXPECT_EQ(f.Header, (std::string("MATLAB 5.0 MAT-file, Platform: PCWIN, Created on: 14:05:33 2012-05-10 by ") +
                         StoredProgramName(ExeName()) + std::string(124, ' '))
                            .substr(0, 124));
    // In this format the last 8 bytes of the text are an offset field, where blanks mean that it
    // is unused.
    EXPECT_EQ(f.Header.substr(116), std::string(8, ' '));
    ASSERT_EQ(f.Vars.size(), 3u);
    EXPECT_EQ(f.Vars[0].Chars, "2012-05-22");
    EXPECT_EQ(f.Vars[1].Doubles, std::vector<double>{4525.5});
    const TMatVar& q = f.Vars[2];
    EXPECT_EQ(q.Name, "QIR");
    EXPECT_EQ(q.Dims, (std::vector<int32_t>{3, 5}));
    ASSERT_EQ(q.Doubles.size(), 15u);
    // Values lie column by column, at column * 3 + row: 1 * 3 + 0 is 3, and the NaN of column 2,
    // row 2 is at 8.
    EXPECT_EQ(q.Doubles[3], 10.0); // column 1, row 0
    EXPECT_TRUE(std::isnan(q.Doubles[8]));
    EXPECT_EQ(q.End, std::filesystem::file_size(File())); // its size reaches the end of the file
    // The 48 bytes are flags 16, dimensions 16, the small name 8 and the data tag 8; with 15
    // numbers the size is 168.
    EXPECT_EQ(q.Size, 48u + 15 * 8);
}

// The format's limit keeps the whole matrix element inside a 32-bit size; a
// lower limit ends the matrix early with every written column complete.
TEST_F(MatFileTest, ColumnLimit)
{
    ASSERT_TRUE(MatOpen(File()));
    MatValues.assign(2, 0);
    MatBeginMatrix();
    // Each column of 2 rows takes 16 bytes, and 48 bytes go to the parts before the numbers.
    EXPECT_EQ(MatMaxColumns(), (0xFFFFFFFFull - 48) / 16); // 268435452
    EXPECT_LE(48 + uint64_t(MatMaxColumns()) * 16, 0xFFFFFFFFull);
    MatEndMatrix();
    MatValues.assign(1, 0);
    MatBeginMatrix();
    // With one row a column takes 8 bytes, so the limit doubles to 536870905.
    EXPECT_EQ(MatMaxColumns(), (0xFFFFFFFFull - 48) / 8);
    MatEndMatrix();

    MatSetMaxRecords(3);
    MatValues.assign(2, 1);
    MatBeginMatrix();
    EXPECT_TRUE(MatWriteRecord());
    EXPECT_TRUE(MatWriteRecord());
    EXPECT_FALSE(MatWriteRecord()); // the third column is written, then the limit holds
    EXPECT_FALSE(MatWriteRecord()); // nothing more
    EXPECT_EQ(MatColumns(), 3u);
    MatEndMatrix();
    MatClose();
    const TMatFile f = TMatReader::ReadFile(File());
    // The two matrices ended above without a record count as variables too; the limited one is the
    // third.
    ASSERT_EQ(f.Vars.size(), 3u);
    EXPECT_EQ(f.Vars[2].Dims, (std::vector<int32_t>{2, 3}));
}

// A matrix left open is completed by the close.
TEST_F(MatFileTest, CloseCompletesAnOpenMatrix)
{
    ASSERT_TRUE(MatOpen(File()));
    MatValues = {1, 2};
    MatBeginMatrix();
    // MatEndMatrix is left out on purpose of the test: the dimensions and sizes must still be
    // right after MatClose.
    MatWriteRecord();
    MatClose();
    const TMatFile f = TMatReader::ReadFile(File());
    ASSERT_EQ(f.Vars.size(), 1u);
    EXPECT_EQ(f.Vars[0].Doubles, (std::vector<double>{1, 2}));
}

TEST_F(MatFileTest, OutputsThatCannotBeCreated)
{
    std::filesystem::create_directory(Tmp.Path() + "dir.mat");
    // The first name is taken by a directory, the second lies in a folder that does not exist.
    for (const std::string& name : {Tmp.Path() + "dir.mat", Tmp.Path() + "none/out.mat"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(MatOpen(name), EFCreateError);
        EXPECT_FALSE(MatIsOpen());
    }
    // Neither failed attempt may leave a temporary file beside the directory.
    EXPECT_EQ(Names(), std::vector<std::string>{"dir.mat"});
    MatValues.clear();
    ASSERT_TRUE(MatOpen(File()));
    EXPECT_THROW(MatBeginMatrix(), EMtlHeaderError); // a matrix needs a row
}

// An existing file is replaced, and only when the new one is complete.
TEST_F(MatFileTest, ReplacesAnExistingFile)
{
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // MatOpen.
    std::ofstream(File()) << "old";
    ASSERT_TRUE(MatOpen(File()));
    MatWriteScalar("x", 1);
    // Read while the new file is still being written; the old content must remain visible under
    // the name.
    std::ifstream in(File());
    std::string old;
    in >> old;
    EXPECT_EQ(old, "old");
    MatClose();
    EXPECT_EQ(TMatReader::ReadFile(File()).Vars.size(), 1u);
    EXPECT_EQ(Names().size(), 1u);
}

// The file stream's bytes are the memory stream's for the same writes and
// seeks: small writes, a seek back into its buffer and one to bytes that
// already left it, and a write larger than the buffer.
TEST(MatFileStream, WritesAndSeeksGiveTheMemoryStreamsBytes)
{
    TTempDir tmp;
    const std::string name = tmp.Path() + "s.bin";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    TMtlMemoryStream m;
    {
        // The inner block ends the stream before its descriptor is closed by the test.
        TMtlFileStream f(fd);
        std::string big(3 << 20, '\0');
        // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the pattern, so data written
        // at a wrong offset is likely to differ.
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
        // Runs one step on both streams through the base class. The assertion inside returns only
        // from this lambda, so later steps still run after a mismatch.
        auto both = [&](auto Op) {
            Op(static_cast<TMtlStream&>(f));
            Op(static_cast<TMtlStream&>(m));
            ASSERT_EQ(f.Position(), m.Position());
        };
        both([](TMtlStream& s) { s.Write("0123456789", 10); });
        both([](TMtlStream& s) { s.Seek(2); });
        both([](TMtlStream& s) { s.Write("abc", 3); });
        // Back to the end; without this the next write would start at 5, right after "abc".
        both([](TMtlStream& s) { s.Seek(10); });
        both([&](TMtlStream& s) { s.Write(big.data(), 700000); });   // into the buffer
        both([&](TMtlStream& s) { s.Write(big.data(), 700000); });   // past it
        both([&](TMtlStream& s) { s.Write(big.data(), big.size()); }); // larger than it
        both([](TMtlStream& s) { s.Seek(4); });                        // bytes on the disk
        // Overwrites bytes 4 to 7, so the file begins with 01abWXYZ89.
        both([](TMtlStream& s) { s.Write("WXYZ", 4); });
        both([&](TMtlStream& s) { s.Seek(static_cast<int64_t>(10 + 1400000 + big.size())); });
        both([](TMtlStream& s) { s.Write("end", 3); });
        // Puts the buffered rest, including "end", into the file before it is read back.
        f.Flush();
    }
    ::close(fd);
    std::ifstream in(name, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got.size(), m.Bytes.size());
    // Compared as a bool, so a mismatch does not print megabytes of data.
    EXPECT_TRUE(got == m.Bytes);
}

// A record matrix of several megabytes: its sizes are patched after its
// first bytes left the writer's buffer.
TEST_F(MatFileTest, LargeMatrixIsPatchedOnEnd)
{
    const int columns = 200000; // 3 rows: 4.8 MB of numbers
    ASSERT_TRUE(MatOpen(File()));
    // Puts another variable first, so the matrix tag to be patched is not directly behind the
    // header.
    MatWriteScalar("x", 1);
    MatValues.assign(3, 0);
    MatBeginMatrix();
    for (int i = 0; i < columns; ++i) {
        MatValues = {double(i), -double(i), i * 0.5};
        MatWriteRecord();
    }
    MatEndMatrix();
    ASSERT_TRUE(MatClose());
    const TMatFile f = TMatReader::ReadFile(File());
    ASSERT_EQ(f.Vars.size(), 2u);
    const TMatVar& q = f.Vars[1];
    EXPECT_EQ(q.Dims, (std::vector<int32_t>{3, columns}));
    ASSERT_EQ(q.Doubles.size(), 3u * columns);
    // Column 123456, row 1, where the loop stored -i.
    EXPECT_EQ(q.Doubles[3 * 123456 + 1], -123456.0);
    EXPECT_EQ(q.Doubles.back(), (columns - 1) * 0.5);
    EXPECT_EQ(q.End, std::filesystem::file_size(File()));
}
