// The replies of the QirKa online program's query server, byte for byte, and
// the caption's connection suffix and the peer checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/qirka/uQirKaPoll.h"
#include "online/qirka/uServerData.h"

namespace {

using namespace online_qirka;

// Takes the locale's settings but fixes the decimal separator, so the expected replies and titles
// hold on a machine whose locale writes a comma.
TFormatSettings Point()
{
    TFormatSettings s = LocaleFormatSettings();
    s.DecimalSeparator = '.';
    return s;
}

// Puts a heap copy of each item in the list, because the elements of the initializer list do not
// outlive the call's full expression.
TServerDataList List(std::initializer_list<TServerData> Items)
{
    TServerDataList l;
    for (const TServerData& d : Items) l.Add(new TServerData(d));
    return l;
}

// A reply echoes the request and a blank, then gives the record state and items, or "not
// supported" for anything but the exact four characters. With no items even the "Rec=" part is
// left out. Five decimals turn raw 2345 into 0.02345, while seven only pad it to 2345.0000000. The
// degree sign goes in as UTF-8 and comes out as one byte.
TEST(ServerReply, ExactBytes)
{
    const TServerData m{"M", "C", "U", 2, 2345, 0};
    const struct {
        const char* name;
        TServerDataList list;
        uint8_t state;
        // A std::string rather than a char pointer, since one request contains a zero byte that
        // would otherwise end it early.
        std::string sent, expected;
    } cases[] = {
        {"no items", List({}), 1, "QIR?", "QIR? "},
        {"decimals 0", List({{"M", "C", "U", 0, 2345, 0}}), 0, "QIR?", "QIR? Rec=0;M,C=2345U;"},
        {"decimals 1", List({{"M", "C", "U", 1, 2345, 0}}), 1, "QIR?", "QIR? Rec=1;M,C=234.5U;"},
        {"decimals 2", List({m}), 1, "QIR?", "QIR? Rec=1;M,C=23.45U;"},
        {"decimals 5", List({{"M", "C", "U", 5, 2345, 0}}), 1, "QIR?", "QIR? Rec=1;M,C=0.02345U;"},
        {"decimals 7: not scaled", List({{"M", "C", "U", 7, 2345, 0}}), 1, "QIR?", "QIR? Rec=1;M,C=2345.0000000U;"},
        {"negative", List({{"GV5", "T", "\u00B0C", 1, -150, 0}}), 3, "QIR?", "QIR? Rec=3;GV5,T=-15.0\xB0" "C;"},
        {"invalid raw still sent", List({{"M", "C", "U", 1, 32001, 0}, {"M", "D", "", 0, -32768, 0}}), 255, "QIR?",
         "QIR? Rec=255;M,C=3200.1U;M,D=-32768;"},
        {"names as they are", List({{"a,b", "c=d", ";", 0, 1, 0}}), 1, "QIR?", "QIR? Rec=1;a,b,c=d=1;;"},
        {"lower case", List({m}), 1, "qir?", "qir? not supported"},
        {"line end", List({m}), 1, "QIR?\r\n", "QIR?\r\n not supported"},
        {"two requests at once", List({m}), 1, "QIR?QIR?", "QIR?QIR? not supported"},
        {"blank before", List({m}), 1, " QIR?", " QIR? not supported"},
        {"nothing", List({m}), 1, "", " not supported"},
        {"other bytes echoed as sent", List({m}), 1, std::string("\xB0\x81\x00", 3), std::string("\xB0\x81\x00", 3) + " not supported"},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerRequest(c.sent, c.list, c.state, Point()), c.expected) << c.name;
    // The 22 bytes of the example.
    const std::string r = AnswerRequest("QIR?", List({m}), 1, Point());
    // Same call as the "decimals 2" case, but compared with numbers, so the encoding of this
    // source file cannot affect the result.
    const unsigned char bytes[] = {0x51, 0x49, 0x52, 0x3F, 0x20, 0x52, 0x65, 0x63, 0x3D, 0x31, 0x3B,
                                   0x4D, 0x2C, 0x43, 0x3D, 0x32, 0x33, 0x2E, 0x34, 0x35, 0x55, 0x3B};
    // The array has no terminating zero, so its length must be passed.
    EXPECT_EQ(r, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

TEST(ServerReply, UserDecimalSeparator)
{
    TFormatSettings comma = Point();
    comma.DecimalSeparator = ',';
    EXPECT_EQ(AnswerRequest("QIR?", List({{"M", "C", "U", 2, 2345, 0}}), 1, comma), "QIR? Rec=1;M,C=23,45U;");
    // A default channel has no name or unit, yet the "= " and the blank before the unit stay in
    // the title.
    EXPECT_EQ(PollCurve(TChannel{}, 0, comma).sTitle, "= 0 ");
}

// The pieces a peer's bytes arrive in, and the requests answered after each.
TEST(ServerRequests, PiecesAreGatheredUntilTheRequestIsWhole)
{
    // Both vectors need the same length, as taken is indexed by piece. An empty inner vector means
    // the bytes so far are held back.
    struct TCase {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::vector<std::string>> taken; // after each piece
    };
    const std::string big(5000, 'x');
    // Bytes wait only while they could still become "QIR?": "QI" is held, "q" is released at once.
    // Whatever has arrived together comes out as one request, up to 4096 bytes, so 5000 bytes give
    // 4096 and 904.
    const TCase cases[] = {
        {"whole", {"QIR?"}, {{"QIR?"}}},
        {"two packets", {"QI", "R?"}, {{}, {"QIR?"}}},
        {"one byte each", {"Q", "I", "R", "?"}, {{}, {}, {}, {"QIR?"}}},
        {"not the request", {"QIX"}, {{"QIX"}}},
        {"a beginning that goes wrong", {"QI", "X"}, {{}, {"QIX"}}},
        {"lower case at once", {"q"}, {{"q"}}},
        {"line end after it", {"QIR", "?\r\n"}, {{}, {"QIR?\r\n"}}},
        {"two requests together", {"QIR?QIR?"}, {{"QIR?QIR?"}}},
        {"at most 4 KiB a request", {big}, {{big.substr(0, 4096), big.substr(4096)}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives across the pieces of a case, because TakeRequest leaves an unfinished beginning in
        // it for the next piece to complete.
        std::string pending;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            pending += c.pieces[i];
            std::vector<std::string> got;
            std::string r;
            while (TakeRequest(pending, r)) got.push_back(r);
            EXPECT_EQ(got, c.taken[i]) << "after piece " << i;
        }
        EXPECT_EQ(pending, "");
    }
}

TEST(ServerCaption, ConnectionSuffix)
{
    EXPECT_EQ(ConnectionSuffix(0), "");
    EXPECT_EQ(ConnectionSuffix(-1), "");
    EXPECT_EQ(ConnectionSuffix(1), " [1 Verbindung]");
    EXPECT_EQ(ConnectionSuffix(3), " [3 Verbindungen]");
}

TEST(ServerPeers, BindAddressAndAllowList)
{
    // An empty setting binds to loopback only; other machines get in only when an address is
    // configured.
    EXPECT_EQ(ServerBindAddress(""), "127.0.0.1");
    EXPECT_EQ(ServerBindAddress("  0.0.0.0 "), "0.0.0.0");
    EXPECT_TRUE(IsClientAllowed("10.0.0.7", ""));
    EXPECT_TRUE(IsClientAllowed("10.0.0.7", " ;, "));
    EXPECT_TRUE(IsClientAllowed("10.0.0.7", "127.0.0.1, 10.0.0.7"));
    EXPECT_TRUE(IsClientAllowed("127.0.0.1", "127.0.0.1;10.0.0.7"));
    EXPECT_FALSE(IsClientAllowed("10.0.0.70", "10.0.0.7"));
    EXPECT_FALSE(IsClientAllowed("10.0.0.7", "10.0.0.70 127.0.0.1"));
}

TEST(QirKaPoll, FormatsTitlesAndStartTime)
{
    // Six decimals is the first count past the supported range and falls back to no decimals.
    for (auto [dp, f] : std::initializer_list<std::pair<int, const char*>>{
             {0, "0"}, {1, "0.0"}, {2, "0.00"}, {5, "0.00000"}, {6, "0"}, {255, "0"}})
        EXPECT_EQ(CurveValueFormat(dp), f) << dp;

    TChannel c;
    c.sTitle = "GV5, P";
    c.sUnitName = "mbar";
    c.wbDP = 1;
    c.iValue = 10132;
    c.fTime = 1.5;
    // Times are in days and X is in seconds: a start 2/86400 of a day earlier gives 2. Subtracting
    // day fractions rounds, hence the tolerance.
    TQirKaCurvePoll p = PollCurve(c, 1.5 - 2.0 / 86400, Point());
    EXPECT_TRUE(p.bValid);
    EXPECT_NEAR(p.X, 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(p.Y, 1013.2);
    EXPECT_EQ(p.sTitle, "GV5, P= 1013.2 mbar");
    // Raw values beyond 32000 either way are invalid and show "?" here, although the server's
    // reply still sends them as numbers.
    for (int raw : {32001, -32001, -32768}) {
        c.iValue = raw;
        p = PollCurve(c, 1.5, Point());
        EXPECT_FALSE(p.bValid) << raw;
        EXPECT_EQ(p.sTitle, "GV5, P= ? mbar");
    }
    c.iValue = -32000;
    EXPECT_TRUE(PollCurve(c, 1.5, Point()).bValid);

    TChannelList l(true);
    EXPECT_EQ(PollStartTime(l), -1);
    // The earliest time sits in the middle, so taking the first or last channel would fail.
    for (double t : {3.0, 2.0, 4.0}) {
        auto* ch = new TChannel;
        ch->fTime = t;
        l.Add(ch);
    }
    EXPECT_EQ(PollStartTime(l), 2.0);
    EXPECT_EQ(RecordStateText(0), "Inaktiv");
    EXPECT_EQ(RecordStateText(3), "Aktiv");
    // 2 is inactive though not zero, so a plain nonzero check would be wrong; the values tested
    // fit a check of the lowest bit.
    EXPECT_EQ(RecordStateText(2), "Inaktiv");
}

} // namespace
