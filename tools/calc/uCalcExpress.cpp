#include "tools/calc/uCalcExpress.h"

#include "foundation/uFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

struct TFunctionName {
    const char* sName;
    int Code;
};

const TFunctionName cFunctions[] = {
    {"cos", lxCos},       {"sin", lxSin},         {"tan", lxTan},       {"ctg", lxCtg},
    {"abs", lxAbs},       {"sgn", lxSgn},         {"sqrt", lxSqrt},     {"ln", lxLn},
    {"exp", lxExp},       {"arcsin", lxArcSin},   {"arccos", lxArcCos}, {"arctan", lxArcTan},
    {"arcctg", lxArcCtg}, {"sinh", lxSinH},       {"cosh", lxCosH},     {"tanh", lxTanH},
    {"ctgh", lxCtgH},     {"togglesign", lxToggleSign},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsFunction(int Code) { return Code >= lxCos && Code <= lxToggleSign; }

// Number texts are read the same whatever locale the process runs in.
double CToDouble(const std::string& s)
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(s.c_str(), nullptr, c);
}

const char* const cInvalidOp = "Invalid floating point operation";
const char* const cZeroDivide = "Floating point division by zero";
const char* const cOverflow = "Floating point overflow";

[[noreturn]] void MathError(const char* sMsg)
{
    throw ECalcMath(sMsg, sMsg == cZeroDivide ? TCalcMathKind::ZeroDivide
                          : sMsg == cOverflow ? TCalcMathKind::Overflow
                                              : TCalcMathKind::Range);
}

double Checked(double v)
{
    if (!std::isfinite(v)) MathError(std::isnan(v) ? cInvalidOp : cOverflow);
    return v;
}

double Divide(double a, double b)
{
    if (b == 0) MathError(cZeroDivide);
    return Checked(a / b);
}

// Whole exponents by repeated squaring (as exact as the multiplications), others
// through pow.
double Power(double a, double b)
{
    if (a == 0 && b < 0) MathError(cZeroDivide);
    if (b == std::trunc(b) && std::fabs(b) <= 1024) {
        auto n = static_cast<long>(std::fabs(b));
        double r = 1, x = a;
        while (n > 0) {
            if (n & 1) r *= x;
            x *= x;
            n >>= 1;
        }
        return b < 0 ? Divide(1, r) : r;
    }
    return std::pow(a, b);
}

} // namespace

int TVariableList::Add(const std::string& sName)
{
    FItems.push_back(std::make_unique<TVariable>(sName));
    return Count() - 1;
}

int TVariableList::FindName(const std::string& sName) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->sName == sName) return static_cast<int>(i);
    return -1;
}

TCalcExpress::TCalcExpress() { SetFormula("0"); }

TCalcExpress::~TCalcExpress() = default;

void TCalcExpress::Fail()
{
    Err = true;
    throw TParseError{};
}

// Reads digits, then a decimal separator with at least one digit, then an
// exponent with an optional sign and at least one digit. False for a separator
// or exponent letter without its digits.
bool TCalcExpress::ReadNumber(std::size_t& p)
{
    const std::string& s = FFormula;
    while (p < s.size() && IsDigit(s[p])) ++p;
    if (p < s.size() && s[p] == FDecimalSeparator) {
        ++p;
        if (p >= s.size() || !IsDigit(s[p])) return false;
        while (p < s.size() && IsDigit(s[p])) ++p;
    }
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
        if (p >= s.size() || !IsDigit(s[p])) return false;
        while (p < s.size() && IsDigit(s[p])) ++p;
    }
    return true;
}

int TCalcExpress::Lex()
{
    FLex = GetLex();
    return FLex;
}

int TCalcExpress::GetLex()
{
    const std::string& s = FFormula;
    std::size_t p = Pos - 1;
    while (p < s.size() && s[p] == ' ') ++p;
    FToken.clear();
    if (p >= s.size()) {
        Pos = p + 1;
        return lxEnd; // PrevLex and Curlex stay
    }
    int code;
    const char c = s[p];
    switch (c) {
    case '(': code = lxOpen; ++p; break;
    case ')': code = lxClose; ++p; break;
    case '+': code = lxPlus; ++p; break;
    case '*': code = lxMul; ++p; break;
    case '/': code = lxDiv; ++p; break;
    case '^': code = lxPower; ++p; break;
    case '-':
        ++p;
        code = lxMinus;
        // At the start or after "(" a minus glued to a number is part of it.
        if (p < s.size() && IsDigit(s[p]) && (Curlex == lxEnd || Curlex == lxOpen)) {
            const std::size_t start = p - 1;
            if (!ReadNumber(p)) Fail(); // "Wrong number."
            FToken = s.substr(start, p - start);
            code = lxNumber;
        }
        break;
    default:
        if (IsDigit(c)) {
            const std::size_t start = p;
            if (!ReadNumber(p)) Fail(); // "Wrong number."
            FToken = s.substr(start, p - start);
            code = lxNumber;
        } else if (IsLetter(c) || c == '_') {
            const std::size_t start = p;
            while (p < s.size() && (IsLetter(s[p]) || IsDigit(s[p]) || s[p] == '_')) ++p;
            const std::string name = s.substr(start, p - start);
            code = lxVariable;
            for (const TFunctionName& f : cFunctions)
                if (name == f.sName) code = f.Code;
            if (code == lxVariable) {
                int i = Variables.FindName(name);
                if (i < 0) i = Variables.Add(name);
                FToken = std::to_string(i);
            }
        } else {
            // A character outside the language (a tab, "%", a comma that is
            // not the decimal separator, any non-ASCII byte).
            Fail();
        }
    }
    Pos = p + 1;
    PrevLex = Curlex;
    Curlex = code;
    return code;
}

int TCalcExpress::NewNode(int Type, std::string Token, int Op1, int Op2)
{
    FNodes.push_back(TNode{Type, std::move(Token), Op1, Op2});
    return static_cast<int>(FNodes.size()) - 1;
}

// Expression := Term { ("+" | "-") Term }, ended by ")" or the end of the text.
int TCalcExpress::Expression(int Depth)
{
    if (Depth > cMaxNesting) {
        FTooDeep = true; // a parse error, whatever brackets are still open
        Fail();
    }
    int node = Term(Depth);
    for (;;) {
        const int lex = FLex;
        if (lex == lxPlus || lex == lxMinus) {
            const int right = Term(Depth);
            node = NewNode(lex, {}, node, right);
        } else if (lex == lxClose) {
            --Bc;
            return node;
        } else if (lex == lxEnd) {
            return node;
        } else {
            Fail();
        }
    }
}

// Term := [sign] Factor { ("*" | "/") Factor }; a leading minus negates the
// whole product, so -a^2 is -(a^2) while -2^2 is (-2)^2.
int TCalcExpress::Term(int Depth)
{
    Lex();
    bool negate = false;
    if (PrevLex < lxClose) {
        if (FLex == lxMinus) {
            negate = true;
            Lex();
        } else if (FLex == lxPlus) {
            Lex();
        }
    }
    int node = Factor(Depth);
    while (FLex == lxMul || FLex == lxDiv) {
        const int op = FLex;
        Lex();
        const int right = Factor(Depth);
        node = NewNode(op, {}, node, right);
    }
    if (negate) node = NewNode(lxNegate, {}, node);
    return node;
}

// Factor := "(" Expression | number | variable | function "(" Expression,
// followed by any number of "^" exponents (a number or a variable, optionally
// in one pair of brackets); powers chain to the left.
int TCalcExpress::Factor(int Depth)
{
    int node;
    if (FLex == lxOpen) {
        ++Bc;
        node = Expression(Depth + 1);
    } else if (FLex == lxNumber || FLex == lxVariable) {
        node = NewNode(FLex, FToken);
    } else if (IsFunction(FLex)) {
        const int fn = FLex;
        if (Lex() != lxOpen) Fail();
        ++Bc;
        const int operand = Expression(Depth + 1);
        node = NewNode(fn, {}, operand);
    } else {
        Fail();
    }
    Lex();
    while (FLex == lxPower) {
        Lex();
        const bool bracket = FLex == lxOpen;
        if (bracket) Lex();
        if (FLex != lxNumber && FLex != lxVariable) Fail();
        const int exponent = NewNode(FLex, FToken);
        if (bracket && Lex() != lxClose) Fail();
        node = NewNode(lxPower, {}, node, exponent);
        Lex();
    }
    return node;
}

void TCalcExpress::SetFormula(const std::string& Value)
{
    Variables.Clear();
    FNodes.clear();
    FProgram.clear();
    FVariables.clear();
    FTree = -1;
    Err = false;
    FTooDeep = false;
    FFormula = Value;
    for (char& c : FFormula)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    FDecimalSeparator = FormatSettings.DecimalSeparator;
    PrevLex = Curlex = FLex = lxEnd;
    Bc = 0;
    Pos = 1;
    int root = -1;
    try {
        root = Expression(0);
    } catch (const TParseError&) {
        // Err is set; what was built is dropped below.
    }
    if (Bc != 0 || Err) {
        FNodes.clear();
        throw ECalcFormula(Bc != 0 && !FTooDeep ? "Error brackets" : "");
    }
    FTree = root;
    Compile();
}

// The tree in post order, iteratively: a long chain such as a+a+...+a makes a
// tree as deep as the chain is long.
void TCalcExpress::Compile()
{
    struct TVisit {
        int Node;
        bool bExpanded;
    };
    std::vector<TVisit> todo{{FTree, false}};
    int depth = 0, maxDepth = 0;
    while (!todo.empty()) {
        const TVisit v = todo.back();
        todo.pop_back();
        const TNode& n = FNodes[static_cast<std::size_t>(v.Node)];
        if (!v.bExpanded && n.Op1 >= 0) {
            todo.push_back({v.Node, true});
            if (n.Op2 >= 0) todo.push_back({n.Op2, false});
            todo.push_back({n.Op1, false});
            continue;
        }
        TStep s{n.Type, 0, 0};
        if (n.Type == lxNumber) {
            std::string text = n.Token;
            for (char& c : text)
                if (c == FDecimalSeparator) c = '.';
            s.Number = CToDouble(text);
            ++depth;
        } else if (n.Type == lxVariable) {
            s.Index = std::stoi(n.Token);
            ++depth;
        } else if (n.Op2 >= 0) {
            --depth; // two operands in, one out
        }
        maxDepth = std::max(maxDepth, depth);
        FProgram.push_back(s);
    }
    FStack.assign(static_cast<std::size_t>(maxDepth) + 1, 0.0);
    FVariables.clear();
    for (int i = 0; i < Variables.Count(); ++i) FVariables.push_back(&Variables[i]);
}

namespace {

// A function of one operand (not togglesign, whose result depends on the
// evaluations before).
double Function(int Type, double a)
{
    switch (Type) {
    case lxNegate: return -a;
    case lxCos: return std::cos(a);
    case lxSin: return std::sin(a);
    case lxTan: return std::tan(a);
    case lxCtg: return Divide(1, std::tan(a));
    case lxAbs: return std::fabs(a);
    case lxSgn: return a < 0 ? -1 : a > 0 ? 1 : 0;
    case lxSqrt:
        if (a < 0) MathError(cInvalidOp);
        return std::sqrt(a);
    case lxLn:
        if (a <= 0) MathError(cInvalidOp);
        return std::log(a);
    case lxExp: return std::exp(a);
    case lxArcSin:
    case lxArcCos:
        if (std::fabs(a) > 1) MathError(cInvalidOp);
        return Type == lxArcSin ? std::asin(a) : std::acos(a);
    case lxArcTan: return std::atan(a);
    case lxArcCtg: return std::acos(-1.0) / 2 - std::atan(a);
    case lxSinH:
    case lxCosH:
    case lxTanH:
    case lxCtgH: {
        const double ep = Checked(std::exp(a)), en = Checked(std::exp(-a));
        switch (Type) {
        case lxSinH: return (ep - en) / 2;
        case lxCosH: return (ep + en) / 2;
        case lxTanH: return Divide(ep - en, ep + en);
        default: return Divide(ep + en, ep - en);
        }
    }
    default: MathError(cInvalidOp);
    }
}

} // namespace

double TCalcExpress::Calc()
{
    if (FTree < 0) return 0;
    double* sp = FStack.data(); // next free slot
    for (const TStep& s : FProgram) {
        // Operands and the four operations first: they are most of every formula.
        switch (s.Type) {
        case lxNumber: *sp++ = Checked(s.Number); continue;
        case lxVariable: *sp++ = Checked(FVariables[static_cast<std::size_t>(s.Index)]->Value); continue;
        case lxPlus: --sp; sp[-1] = Checked(sp[-1] + sp[0]); continue;
        case lxMinus: --sp; sp[-1] = Checked(sp[-1] - sp[0]); continue;
        case lxMul: --sp; sp[-1] = Checked(sp[-1] * sp[0]); continue;
        case lxDiv: --sp; sp[-1] = Divide(sp[-1], sp[0]); continue;
        case lxPower: --sp; sp[-1] = Checked(Power(sp[-1], sp[0])); continue;
        case lxToggleSign:
            if (FToggleSign) sp[-1] = -sp[-1];
            FToggleSign = !FToggleSign;
            continue;
        default: sp[-1] = Checked(Function(s.Type, sp[-1])); continue;
        }
    }
    const double result = sp[-1];
    if (!std::isfinite(result)) MathError(cOverflow);
    return result;
}

bool TCalcExpress::UsesToggleSign() const
{
    return std::any_of(FProgram.begin(), FProgram.end(), [](const TStep& s) { return s.Type == lxToggleSign; });
}

namespace {

using TOperand = TCalcOperand;

// The loops of a run are inlined into CalcRun, so that each of its builds
// compiles them for its own processor.
#if defined(__GNUC__)
#define RUN_LOOP __attribute__((always_inline)) inline
#else
#define RUN_LOOP inline
#endif

// On the bits, so that the loops vectorize: the exponent plus one carries
// into the sign bit exactly when it is all ones (an infinity or a NaN).
constexpr uint64_t cExponent = 0x7FF0000000000000, cExponentOne = 0x0010000000000000;
RUN_LOOP uint64_t NotFinite(double v) { return (std::bit_cast<uint64_t>(v) & cExponent) + cExponentOne; }
RUN_LOOP bool Finite(uint64_t bad) { return (bad >> 63) == 0; }

// The points a run's fast way takes through the whole program at once: a
// column of the stack per slot, small enough that they stay in the
// first-level cache, long enough that the dispatch of the steps costs little.
constexpr std::size_t cBlock = 128;
// How many blocks ahead an input column is asked into the cache as it is
// used: the program reads each column in bursts, too short for the
// processor's own prefetching to keep ahead of them.
constexpr std::size_t cAhead = 2 * cBlock;
constexpr std::size_t cLine = 64 / sizeof(double); // values in a cache line

RUN_LOOP void Prefetch(const double* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

RUN_LOOP uint64_t NotFinite(const double* x, std::size_t m)
{
    uint64_t bad = 0;
    for (std::size_t i = 0; i < m; ++i) bad |= NotFinite(x[i]);
    return bad;
}

// Where a run looks for values that are not finite. Such a value stays one
// through +, -, *, a dividend, negation, abs, sqrt and a power to a whole
// exponent above 0 (NaN stays NaN, an infinity an infinity or NaN), so it
// shows in the formula's result; it can vanish only as a divisor (x/inf is
// 0), as the base of a power to 0 or below, in pow and in the other functions
// (sgn(inf) is 1). Those operands are looked at as they are used, the result
// at the end. A constant is looked at when it is made.
enum : int { ckNone = 0, ckX = 1, ckY = 2 };

// f(x, y) over the run, the constant cases apart so that each loop is a plain
// one over columns; two constants give a constant.
template <int Check, class F>
RUN_LOOP TOperand Map2(const TOperand& x, const TOperand& y, double* out, std::size_t m, uint64_t& bad, F f)
{
    uint64_t b = 0;
    if (x.p && y.p) {
        for (std::size_t i = 0; i < m; ++i) {
            if constexpr ((Check & ckX) != 0) b |= NotFinite(x.p[i]);
            if constexpr ((Check & ckY) != 0) b |= NotFinite(y.p[i]);
            out[i] = f(x.p[i], y.p[i]);
        }
    } else if (x.p) {
        const double c = y.c;
        for (std::size_t i = 0; i < m; ++i) {
            if constexpr ((Check & ckX) != 0) b |= NotFinite(x.p[i]);
            out[i] = f(x.p[i], c);
        }
    } else if (y.p) {
        const double c = x.c;
        for (std::size_t i = 0; i < m; ++i) {
            if constexpr ((Check & ckY) != 0) b |= NotFinite(y.p[i]);
            out[i] = f(c, y.p[i]);
        }
    } else {
        const double r = f(x.c, y.c);
        bad |= NotFinite(r);
        return TOperand{nullptr, r};
    }
    bad |= b;
    return TOperand{out, 0};
}

template <bool Check, class F>
RUN_LOOP TOperand Map1(const TOperand& x, double* out, std::size_t m, uint64_t& bad, F f)
{
    if (!x.p) {
        const double r = f(x.c);
        bad |= NotFinite(r);
        return TOperand{nullptr, r};
    }
    uint64_t b = 0;
    for (std::size_t i = 0; i < m; ++i) {
        if constexpr (Check) b |= NotFinite(x.p[i]);
        out[i] = f(x.p[i]);
    }
    bad |= b;
    return TOperand{out, 0};
}

// a^n for a whole exponent |n| <= 1024 over the run: the multiplications of
// Power in its order (the product starts as 1 * x, which is x), the last
// square and its product in one pass.
RUN_LOOP TOperand PowerWhole(const double* a, double b, double* out, double* scratch, std::size_t m, uint64_t& bad)
{
    auto n = static_cast<long>(std::fabs(b));
    if (n == 0 || b < 0) bad |= NotFinite(a, m);
    if (n == 0) return TOperand{nullptr, 1.0};
    const double* r = nullptr; // the product so far, null while it is 1
    const double* x = a;       // a to the next power of two
    for (;;) {
        if (n & 1) {
            if (!r && x != scratch) {
                r = x;
            } else if (!r) {
                std::copy(x, x + m, out); // the next square goes to scratch
                r = out;
            } else {
                for (std::size_t i = 0; i < m; ++i) out[i] = r[i] * x[i];
                r = out;
            }
        }
        n >>= 1;
        if (n == 0) break;
        if (n == 1) {
            if (r)
                for (std::size_t i = 0; i < m; ++i) out[i] = r[i] * (x[i] * x[i]);
            else
                for (std::size_t i = 0; i < m; ++i) out[i] = x[i] * x[i];
            r = out;
            break;
        }
        for (std::size_t i = 0; i < m; ++i) scratch[i] = x[i] * x[i];
        x = scratch;
    }
    if (b > 0) return TOperand{r, 0};
    for (std::size_t i = 0; i < m; ++i) out[i] = 1 / r[i];
    return TOperand{out, 0};
}

} // namespace

// One run of m points from Base with no point failing: the whole program over
// blocks of cBlock points, whose stack columns stay in the first-level cache
// while the input columns are read once (and asked for ahead, up to the N
// points they hold); the operands are the input columns themselves, constants
// or the columns of the stack, the one at the bottom Result itself. False
// when any point of the run fails (the caller then takes the run point by
// point); the values of the points are those of Calc, since each goes through
// the same operations in the same order.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
// Also built for AVX-512 and AVX2, the widest the processor has chosen at run
// time: wider registers, the same operations (no multiply and add is fused).
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
bool TCalcExpress::CalcRun(std::size_t m, const double* const* Columns, std::size_t Base, std::size_t N, double* Result)
{
    TOperand* const bottom = FOperands.data();
    double* const columns = FColumns.data(); // a block's column per slot of the stack but the bottom one
    try {
        for (std::size_t b = 0; b < m; b += cBlock) {
            const std::size_t k = std::min(cBlock, m - b);
            double* const result = Result + b;
            auto slot = [&](const TOperand* o) {
                return o == bottom ? result : columns + static_cast<std::size_t>(o - bottom) * cBlock;
            };
            uint64_t bad = 0;
            TOperand* sp = bottom; // next free operand
            for (const TStep& s : FProgram) {
                switch (s.Type) {
                case lxNumber:
                    if (!std::isfinite(s.Number)) return false;
                    *sp++ = TOperand{nullptr, s.Number};
                    continue;
                case lxVariable: {
                    const double* c = Columns[static_cast<std::size_t>(s.Index)];
                    if (const std::size_t ahead = Base + b + cAhead; ahead + cBlock <= N)
                        for (std::size_t i = 0; i < cBlock; i += cLine) Prefetch(c + ahead + i);
                    *sp++ = TOperand{c + Base + b, 0};
                    continue;
                }
                case lxToggleSign: return false; // never here: it depends on the points before
                case lxPlus:
                case lxMinus:
                case lxMul:
                case lxDiv:
                case lxPower: {
                    --sp;
                    const TOperand x = sp[-1], y = sp[0];
                    double* out = slot(sp - 1);
                    switch (s.Type) {
                    case lxPlus: sp[-1] = Map2<ckNone>(x, y, out, k, bad, [](double u, double v) { return u + v; }); break;
                    case lxMinus: sp[-1] = Map2<ckNone>(x, y, out, k, bad, [](double u, double v) { return u - v; }); break;
                    case lxMul: sp[-1] = Map2<ckNone>(x, y, out, k, bad, [](double u, double v) { return u * v; }); break;
                    case lxDiv: sp[-1] = Map2<ckY>(x, y, out, k, bad, [](double u, double v) { return u / v; }); break;
                    default:
                        if (x.p && !y.p && y.c == std::trunc(y.c) && std::fabs(y.c) <= 1024)
                            sp[-1] = PowerWhole(x.p, y.c, out, slot(sp), k, bad); // y's column is free
                        else
                            sp[-1] = Map2<ckX | ckY>(x, y, out, k, bad, [](double u, double v) { return Power(u, v); });
                        break;
                    }
                    continue;
                }
                default: break;
                }
                const TOperand x = sp[-1];
                double* out = slot(sp - 1);
                switch (s.Type) {
                case lxNegate: sp[-1] = Map1<false>(x, out, k, bad, [](double u) { return -u; }); break;
                case lxAbs: sp[-1] = Map1<false>(x, out, k, bad, [](double u) { return std::fabs(u); }); break;
                case lxSqrt: sp[-1] = Map1<false>(x, out, k, bad, [](double u) { return std::sqrt(u); }); break; // NaN below 0
                default: {
                    const int type = s.Type;
                    sp[-1] = Map1<true>(x, out, k, bad, [type](double u) { return Function(type, u); });
                    break;
                }
                }
            }
            const TOperand r = bottom[0];
            if (!r.p) {
                std::fill(result, result + k, r.c);
            } else {
                if (r.p != result) std::copy(r.p, r.p + k, result);
                bad |= NotFinite(result, k);
            }
            if (!Finite(bad)) return false;
        }
    } catch (const ECalcMath&) {
        return false;
    }
    return true;
}

void TCalcExpress::CalcColumns(std::size_t n, const double* const* Columns, double* Result, uint8_t* Failed)
{
    if (FTree < 0 || UsesToggleSign()) {
        // point by point: togglesign turns with every evaluation that reaches it
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t v = 0; v < FVariables.size(); ++v) FVariables[v]->Value = Columns[v][i];
            try {
                Result[i] = Calc();
                Failed[i] = 0;
            } catch (const ECalcMath&) {
                Failed[i] = 1;
            }
        }
        return;
    }
    // The program step by step over up to cRun points, a column of the stack
    // per slot. A run in which no point fails takes CalcRun; else the run
    // again with every point's failure marked and its later values not looked
    // at. Each point goes through the same operations in the same order as in
    // Calc, so its value and whether it fails are the same.
    constexpr std::size_t cRun = cColumnRun;
    FColumns.resize(FStack.size() * cRun);
    FOperands.resize(FStack.size());
    for (std::size_t base = 0; base < n; base += cRun) {
        const std::size_t m = std::min(cRun, n - base);
        uint8_t* bad = Failed + base;
        std::fill(bad, bad + m, 0);
        if (CalcRun(m, Columns, base, n, Result + base)) continue;
        double* sp = FColumns.data(); // next free column
        auto binary = [&](auto op) {
            sp -= cRun;
            double* x = sp - cRun;
            const double* y = sp;
            for (std::size_t i = 0; i < m; ++i) {
                x[i] = op(x[i], y[i]);
                bad[i] |= !std::isfinite(x[i]);
            }
        };
        auto each = [&](double* x, std::size_t i, auto f) {
            try {
                x[i] = f();
            } catch (const ECalcMath&) {
                bad[i] = 1;
            }
        };
        for (const TStep& s : FProgram) {
            switch (s.Type) {
            case lxNumber:
                std::fill(sp, sp + m, s.Number);
                if (!std::isfinite(s.Number)) std::fill(bad, bad + m, 1);
                sp += cRun;
                break;
            case lxVariable: {
                const double* c = Columns[static_cast<std::size_t>(s.Index)] + base;
                for (std::size_t i = 0; i < m; ++i) {
                    sp[i] = c[i];
                    bad[i] |= !std::isfinite(c[i]);
                }
                sp += cRun;
                break;
            }
            case lxPlus: binary([](double x, double y) { return x + y; }); break;
            case lxMinus: binary([](double x, double y) { return x - y; }); break;
            case lxMul: binary([](double x, double y) { return x * y; }); break;
            case lxDiv:
                sp -= cRun;
                for (std::size_t i = 0; i < m; ++i) {
                    double* x = sp - cRun;
                    if (sp[i] == 0) bad[i] = 1;
                    else x[i] = x[i] / sp[i];
                    bad[i] |= !std::isfinite(x[i]);
                }
                break;
            case lxPower:
                sp -= cRun;
                for (std::size_t i = 0; i < m; ++i) {
                    double* x = sp - cRun;
                    if (!bad[i]) each(x, i, [&] { return Checked(Power(x[i], sp[i])); });
                }
                break;
            default: {
                double* x = sp - cRun;
                for (std::size_t i = 0; i < m; ++i)
                    if (!bad[i]) each(x, i, [&] { return Checked(Function(s.Type, x[i])); });
                break;
            }
            }
        }
        std::copy(FColumns.data(), FColumns.data() + m, Result + base);
    }
}
