// The formula language: values of formulas, the parse errors with their
// messages, and the arithmetic errors of the evaluation.
#include "foundation/uFormat.h"
#include "tools/calc/uCalcExpress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TValueCase {
    const char* sFormula;
    std::vector<double> Values; // a, b, c, ... in order of first appearance
    double Expected;
};

double Eval(TCalcExpress& e, const TValueCase& c)
{
    e.SetFormula(c.sFormula);
    for (int i = 0; i < e.Variables.Count() && i < static_cast<int>(c.Values.size()); ++i)
        e.Variables[i].Value = c.Values[static_cast<std::size_t>(i)];
    return e.Calc();
}

// Calc for point i of the columns (one per variable); none where it raises.
std::optional<double> CallAt(TCalcExpress& e, const std::vector<const double*>& columns, std::size_t i)
{
    for (int v = 0; v < e.Variables.Count(); ++v) e.Variables[v].Value = columns[static_cast<std::size_t>(v)][i];
    try {
        return e.Calc();
    } catch (const ECalcMath&) {
        return std::nullopt;
    }
}

} // namespace

TEST(CalcExpress, FormulasEvaluateToTheirValues)
{
    const double pi = std::acos(-1.0);
    const TValueCase cases[] = {
        {"(a+b)/2", {3, 5}, 4},
        {"sqrt(a^2+b^2)", {3, 4}, 5},
        {"-2^2", {}, 4},          // the lexer makes -2 one number
        {"-a^2", {3}, -9},        // a leading minus negates the whole product
        {"-a*b", {2, 3}, -6},
        {"a^2^3", {2}, 64},       // powers chain to the left
        {"a^(-2)", {2}, 0.25},
        {"a^b", {2, 10}, 1024},
        {"(-a)*b", {2, 3}, -6},
        {"a*(-b)", {2, 3}, -6},
        {"+a", {7}, 7},
        {"1+2*3", {}, 7},
        {"(1+2)*3", {}, 9},
        {"10-4-3", {}, 3},        // left to right
        {"16/4/2", {}, 2},
        {"2.5", {}, 2.5},
        {"1e3", {}, 1000},
        {"2.5E-1", {}, 0.25},
        {"1.5e+2", {}, 150},
        {"  a  +  b  ", {1, 2}, 3},
        {"A+a", {4}, 8},          // one variable, any case
        {"x_1*Temp2", {2, 5}, 10},
        {"cos(0)", {}, 1},
        {"sin(a)", {pi / 2}, 1},
        {"tan(a)", {pi / 4}, 1},
        {"ctg(a)", {pi / 4}, 1},
        {"abs(-3)", {}, 3},
        {"sgn(a)", {-0.5}, -1},
        {"sgn(a)", {0}, 0},
        {"sgn(a)", {2}, 1},
        {"ln(exp(2))", {}, 2},
        {"arcsin(1)", {}, pi / 2},
        {"arccos(1)", {}, 0},
        {"arctan(1)", {}, pi / 4},
        {"arcctg(1)", {}, pi / 4},
        {"sinh(1)", {}, std::sinh(1.0)},
        {"cosh(1)", {}, std::cosh(1.0)},
        {"tanh(1)", {}, std::tanh(1.0)},
        {"ctgh(1)", {}, 1 / std::tanh(1.0)},
        {"exp(b*ln(a))", {0.5, 2}, std::sqrt(2.0)}, // the advice for an expression exponent
        {"sqrt(a)^2", {9}, 9},
        {"a/b", {1, 4}, 0.25},
        {"0", {}, 0},
    };
    TCalcExpress e;
    for (const TValueCase& c : cases) {
        SCOPED_TRACE(c.sFormula);
        EXPECT_NEAR(Eval(e, c), c.Expected, 1e-12);
    }
}

TEST(CalcExpress, VariablesInOrderOfFirstAppearanceOnceEach)
{
    TCalcExpress e;
    e.SetFormula("B*a+b-A0/a");
    ASSERT_EQ(e.Variables.Count(), 3);
    EXPECT_EQ(e.Variables[0].sName, "b");
    EXPECT_EQ(e.Variables[1].sName, "a");
    EXPECT_EQ(e.Variables[2].sName, "a0");
    EXPECT_EQ(e.Variables[0].Value, 1.0);
    EXPECT_EQ(e.Variables.FindName("a0"), 2);
    EXPECT_EQ(e.Variables.FindName("A0"), -1);
    EXPECT_EQ(e.Formula(), "b*a+b-a0/a");
    // A new formula starts a new list.
    e.SetFormula("c");
    ASSERT_EQ(e.Variables.Count(), 1);
    EXPECT_EQ(e.Variables[0].sName, "c");
}

TEST(CalcExpress, ParseErrorsRaiseWithTheirMessage)
{
    struct TCase {
        std::string sFormula;
        const char* sMessage;
    };
    const TCase cases[] = {
        {"", ""},
        {"   ", ""},
        {"a+", ""},
        {"a*", ""},
        {"2a", ""},
        {"a b", ""},
        {"sin a", ""},
        {"sin", ""},
        {"a^(b+1)", ""},  // an expression as exponent
        {"a^-2", ""},
        {"a^", ""},
        {"a^(2", ""},
        {"a*-b", ""},     // a minus right after an operator
        {"a+-b", ""},
        {"--a", ""},
        {"2,5", ""},      // not the decimal separator
        {"2.", ""},       // separator without digits
        {"2e", ""},
        {"2e+", ""},
        {".5", ""},
        {"a%b", ""},
        {"a\tb", ""},     // a tab is no blank
        {"\xC3\xA4+1", ""}, // a non-ASCII letter
        {"a)", "Error brackets"},
        {"((a)", "Error brackets"},
        {"(a", "Error brackets"},
        {"sin(a", "Error brackets"},
        {"(a))+(b", "Error brackets"},
        {std::string(200, '(') + "a" + std::string(200, ')'), nullptr}, // as deep as allowed
        {std::string(201, '(') + "a" + std::string(201, ')'), ""},
        {std::string(100000, '('), ""},
        {[] { std::string s; for (int i = 0; i < 300; ++i) s += "sin("; return s + "a" + std::string(300, ')'); }(), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sFormula.substr(0, 40));
        TCalcExpress e;
        if (!c.sMessage) {
            EXPECT_NO_THROW(e.SetFormula(c.sFormula));
            continue;
        }
        try {
            e.SetFormula(c.sFormula);
            ADD_FAILURE() << "no error";
        } catch (const ECalcFormula& x) {
            EXPECT_EQ(std::string(x.what()), c.sMessage);
        }
        // A failed formula leaves no tree: Calc gives 0.
        EXPECT_EQ(e.Tree(), -1);
        EXPECT_EQ(e.Calc(), 0);
    }
}

TEST(CalcExpress, TheDecimalSeparatorOfTheProcessReadsNumbers)
{
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = ',';
    TCalcExpress e;
    e.SetFormula("2,5*2");
    EXPECT_EQ(e.Calc(), 5);
    EXPECT_THROW(e.SetFormula("2.5"), ECalcFormula);
    FormatSettings = saved;
}

TEST(CalcExpress, ArithmeticErrorsRaise)
{
    const TValueCase cases[] = {
        {"a/b", {1, 0}, 0},
        {"a/(b-b)", {1, 2}, 0},
        {"sqrt(a)", {-1}, 0},
        {"ln(a)", {0}, 0},
        {"ln(a)", {-2}, 0},
        {"arcsin(a)", {1.5}, 0},
        {"arccos(a)", {-1.01}, 0},
        {"ctg(a)", {0}, 0},
        {"ctgh(a)", {0}, 0},
        {"exp(a)", {1e6}, 0},
        {"a^b", {-8, 0.5}, 0},
        {"a^b", {0, -1}, 0},
        {"a*b", {1e300, 1e300}, 0}, // beyond a Double, whatever the inner precision
        {"1e99999", {}, 0},
        {"sinh(a)", {20000}, 0},
        {"a", {INFINITY}, 0},
    };
    TCalcExpress e;
    for (const TValueCase& c : cases) {
        SCOPED_TRACE(c.sFormula);
        EXPECT_THROW(Eval(e, c), ECalcMath);
    }
    // The object works on after an error.
    e.SetFormula("a+1");
    EXPECT_EQ(e.Calc(), 2);
}

TEST(CalcExpress, ToggleSignAlternatesAcrossEvaluationsCallsAndFormulas)
{
    TCalcExpress e;
    e.SetFormula("togglesign(a)");
    EXPECT_EQ(e.Calc(), 1);
    EXPECT_EQ(e.Calc(), -1);
    EXPECT_EQ(e.Calc(), 1);
    // The state belongs to the object: a new formula goes on from it.
    e.SetFormula("toggleSign(a)+TOGGLESIGN(b)*10"); // -a then +10b
    e.Variables[0].Value = 1;
    e.Variables[1].Value = 1;
    EXPECT_EQ(e.Calc(), 9);
    EXPECT_EQ(e.Calc(), 9);
}

// A long chain builds a tree as deep as the chain; evaluating it needs no
// deep recursion.
TEST(CalcExpress, LongChainsEvaluate)
{
    std::string s = "a";
    for (int i = 0; i < 200000; ++i) s += "+a";
    TCalcExpress e;
    e.SetFormula(s);
    EXPECT_EQ(e.Calc(), 200001);
}

// Many points at once give what Calc gives point by point, bit for bit, and
// fail where Calc raises: every kind of operation and function over zeros,
// signs, infinities, NaN, the edges of the domains and of the double range,
// in runs longer and shorter than the evaluator's; and over smooth values in
// and out of the domains, where whole runs evaluate without a failure or with
// a single one.
TEST(CalcExpress, ColumnsEvaluateAsCallsDo)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> edge = {0, -0.0, 1, -1, 0.5, 2, -3.7, 100, 710, 1e-310, 1e308, -1e308, inf, -inf,
                                      std::nan("")};
    std::vector<double> ea, eb, ec;
    for (double x : edge)
        for (double y : edge)
            for (double z : {0.0, 1.0, -2.5, 1e300}) {
                ea.push_back(x);
                eb.push_back(y);
                ec.push_back(z);
            }
    struct TSet {
        const char* sName;
        std::vector<double> a, b, c;
    };
    std::vector<TSet> sets = {{"edges", ea, eb, ec}, {"inside", {}, {}, {}}, {"signed", {}, {}, {}}, {"one bad", {}, {}, {}}};
    for (int i = 0; i < 3000; ++i) {
        const double u = std::sin(i * 0.37);
        sets[1].a.push_back(0.01 + 0.98 * std::fabs(u)); // inside every domain
        sets[1].b.push_back(0.5 + std::fabs(std::cos(i * 0.11)));
        sets[1].c.push_back(1 + i * 0.001);
        sets[2].a.push_back(50 * u);
        sets[2].b.push_back(3 * std::cos(i * 0.05) + 0.001);
        sets[2].c.push_back(i % 7 - 3.5);
    }
    sets[3] = sets[1];
    sets[3].a[1500] = 0; // one point failing for ln, a^(-1), 1/(a-b)...
    sets[3].b[1500] = 0;
    for (const TSet& set : sets)
    for (const char* formula :
         {"a+b", "a-b*c", "a/b", "(a+b)/2", "1/(a-b)", "a^b", "a^2+b^2", "a^(-1)", "b^a", "sqrt(a)", "ln(a)", "exp(a)*c",
          "arcsin(a)+arccos(b)", "arctan(a)-arcctg(b)", "ctg(a)", "tan(a)*cos(b)/sin(c)", "sinh(a)/cosh(b)", "tanh(a)",
          "ctgh(a)", "sgn(a)*abs(b)", "-a", "togglesign(a)+b", "1e999+a", "sqrt(a^2+b^2)+(c-a)*b/(abs(c)+1)", "7",
          "a^3*b^(-2)-c^0+a^1.5", "2^a", "(a-b)^7/c", "2*3-a", "a/(b-b)", "(a*1e300)*(b*1e300)", "a/(1e300*1e300)"}) {
        SCOPED_TRACE(std::string(set.sName) + ": " + formula);
        const std::vector<double>&a = set.a, &b = set.b, &c = set.c;
        TCalcExpress one, many;
        one.SetFormula(formula);
        many.SetFormula(formula);
        std::vector<const double*> columns;
        for (int v = 0; v < many.Variables.Count(); ++v) {
            const char name = many.Variables[v].sName[0];
            columns.push_back(name == 'a' ? a.data() : name == 'b' ? b.data() : c.data());
        }
        std::vector<double> result(a.size());
        std::vector<uint8_t> failed(a.size());
        many.CalcColumns(a.size(), columns.data(), result.data(), failed.data());
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::optional<double> r = CallAt(one, columns, i);
            ASSERT_EQ(failed[i] != 0, !r) << "point " << i << ": " << a[i] << " " << b[i] << " " << c[i];
            if (r) { ASSERT_EQ(std::memcmp(&*r, &result[i], sizeof(double)), 0) << "point " << i << ": " << *r << " " << result[i]; }
        }
    }
}

// A single failing point in runs that are otherwise sound is found, also
// where its value that is not finite would vanish further on (b/inf is 0,
// inf^(-1) is 0, NaN^0 and 1^NaN are 1, sgn(inf) is 1), at the start, in the
// middle and at the end of the points.
TEST(CalcExpress, ColumnsFindASingleFailingPoint)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct TCase {
        const char* sFormula;
        double Bad; // the value of a at the failing point
    };
    const TCase cases[] = {
        {"b/a", inf},
        {"b/(a*1e300)", 1e10},
        {"b/(a-2)", 2},
        {"a^(-1)", inf},
        {"(a*1e300)^(-2)", 1e10},
        {"a^0", nan},
        {"1^a", nan},
        {"2^a", -inf},
        {"sgn(a)+b", inf},
        {"arctan(a*1e300)", 1e10},
        {"exp(-a)", inf},
        {"a*a", 1e300},
        {"sqrt(a)*b", -1},
        {"b+a-a", inf},
    };
    constexpr std::size_t n = 1500;
    for (const TCase& c : cases)
        for (std::size_t at : {std::size_t{0}, std::size_t{700}, n - 1}) {
            SCOPED_TRACE(std::string(c.sFormula) + " at " + std::to_string(at));
            std::vector<double> a(n), b(n);
            for (std::size_t i = 0; i < n; ++i) {
                a[i] = 0.5 + static_cast<double>(i % 100) * 0.01;
                b[i] = 1 + static_cast<double>(i % 7) * 0.1;
            }
            a[at] = c.Bad;
            TCalcExpress one, many;
            one.SetFormula(c.sFormula);
            many.SetFormula(c.sFormula);
            std::vector<const double*> columns;
            for (int v = 0; v < many.Variables.Count(); ++v) columns.push_back(many.Variables[v].sName == "a" ? a.data() : b.data());
            std::vector<double> result(n);
            std::vector<uint8_t> failed(n);
            many.CalcColumns(n, columns.data(), result.data(), failed.data());
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(failed[i] != 0, i == at) << "point " << i;
                const std::optional<double> r = CallAt(one, columns, i);
                ASSERT_EQ(!r, i == at) << "point " << i;
                if (r) { ASSERT_EQ(std::memcmp(&*r, &result[i], sizeof(double)), 0) << "point " << i; }
            }
        }
}

// A large output of the column evaluation, fixed as a hash of every point's
// value and failure: the exactly rounded operations only (no library function
// whose last bit may change with the C library), over values with three
// decimals and a few points that fail in different ways, so that runs take
// both the fast way and the point-by-point way. The values are those of
// Calc too.
TEST(CalcExpress, ColumnsOfALargeOutputKeepTheirValues)
{
    constexpr std::size_t n = 300007; // the last run a short one
    std::vector<std::vector<double>> cols(8, std::vector<double>(n));
    uint64_t state = 88172645463325252ULL;
    for (auto& col : cols)
        for (double& v : col) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            v = static_cast<double>(static_cast<int64_t>(state % 2000001) - 1000000) / 1000.0;
        }
    const double inf = std::numeric_limits<double>::infinity();
    cols[0][1000] = cols[1][1000] = 0;     // a/b, b^(-2)
    cols[2][77777] = inf;                  // an input that is not finite
    cols[3][150000] = std::nan("");
    cols[6][250000] = cols[7][250000] = 1e200; // g*h beyond a Double
    cols[0][123456] = 1e50;                    // a^7 beyond a Double
    cols[5][200000] = -1;                      // a zero divisor abs(f)-1
    struct TCase {
        const char* sFormula;
        uint64_t Hash;
        std::size_t nFailed;
    };
    const TCase cases[] = {
        {"sqrt(a^2+b^2)+(c-d)*e/(abs(f)+1)+g*h", 0x2f75bacc968363e7ULL, 3},
        {"(a+b)/2", 0xf1d8c98bb38ed9bfULL, 0},
        {"a/b", 0xa0f6fb2a92e12653ULL, 1},
        {"a^3*b^(-2)-c^0+a^7/1e6", 0x2d4da8bde30edc2cULL, 3},
        {"-a*sgn(b)+abs(c)/(abs(f)-1)", 0x3b2d150219de6926ULL, 2},
        {"sqrt(abs(a))*b-c/(2*3)+d^2^3", 0x79c8a6e890bd456bULL, 2},
        {"sqrt(a+999)", 0xcf848c75137dd950ULL, 155},
        {"h", 0x20e3fc4c703579e2ULL, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sFormula);
        TCalcExpress many, one;
        many.SetFormula(c.sFormula);
        one.SetFormula(c.sFormula);
        std::vector<const double*> columns;
        for (int v = 0; v < many.Variables.Count(); ++v)
            columns.push_back(cols[static_cast<std::size_t>(many.Variables[v].sName[0] - 'a')].data());
        std::vector<double> result(n);
        std::vector<uint8_t> failed(n);
        many.CalcColumns(n, columns.data(), result.data(), failed.data());
        uint64_t hash = 14695981039346656037ULL;
        auto mix = [&](const void* p, std::size_t size) {
            for (std::size_t k = 0; k < size; ++k) hash = (hash ^ static_cast<const uint8_t*>(p)[k]) * 1099511628211ULL;
        };
        std::size_t nFailed = 0;
        for (std::size_t i = 0; i < n; ++i) {
            mix(&failed[i], 1);
            nFailed += failed[i];
            if (!failed[i]) mix(&result[i], sizeof(double));
            const std::optional<double> r = CallAt(one, columns, i);
            ASSERT_EQ(failed[i] != 0, !r) << "point " << i;
            if (r) { ASSERT_EQ(std::memcmp(&*r, &result[i], sizeof(double)), 0) << "point " << i; }
        }
        EXPECT_EQ(nFailed, c.nFailed);
        EXPECT_EQ(hash, c.Hash);
    }
}
