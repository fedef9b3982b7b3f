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

[[noreturn]] void MathError(const char* sMsg) { throw ECalcMath(sMsg); }

const char* const cInvalidOp = "Invalid floating point operation";
const char* const cZeroDivide = "Floating point division by zero";
const char* const cOverflow = "Floating point overflow";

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

RUN_LOOP bool AllFinite(const double* x, std::size_t m)
{
    uint64_t bad = 0;
    for (std::size_t i = 0; i < m; ++i) bad |= NotFinite(x[i]);
    return (bad >> 63) == 0;
}

RUN_LOOP bool NoZero(const TOperand& y, std::size_t m)
{
    if (!y.p) return y.c != 0;
    std::size_t zero = 0;
    for (std::size_t i = 0; i < m; ++i) zero += y.p[i] == 0;
    return zero == 0;
}

// out[i] = f(x[i], y[i]) over the run, the constant cases apart so that each
// loop is a plain one over columns; false when a result is not finite.
template <class F>
RUN_LOOP bool Map2(const TOperand& x, const TOperand& y, double* out, std::size_t m, F f)
{
    uint64_t bad = 0;
    if (x.p && y.p) {
        for (std::size_t i = 0; i < m; ++i) bad |= NotFinite(out[i] = f(x.p[i], y.p[i]));
    } else if (x.p) {
        const double c = y.c;
        for (std::size_t i = 0; i < m; ++i) bad |= NotFinite(out[i] = f(x.p[i], c));
    } else if (y.p) {
        const double c = x.c;
        for (std::size_t i = 0; i < m; ++i) bad |= NotFinite(out[i] = f(c, y.p[i]));
    } else {
        const double r = f(x.c, y.c);
        std::fill(out, out + m, r);
        bad = NotFinite(r);
    }
    return (bad >> 63) == 0;
}

template <class F>
RUN_LOOP bool Map1(const TOperand& x, double* out, std::size_t m, F f)
{
    uint64_t bad = 0;
    if (x.p) {
        for (std::size_t i = 0; i < m; ++i) bad |= NotFinite(out[i] = f(x.p[i]));
    } else {
        const double r = f(x.c);
        std::fill(out, out + m, r);
        bad = NotFinite(r);
    }
    return (bad >> 63) == 0;
}

// a^n for a whole exponent |n| <= 1024 over the run: the multiplications of
// Power, in its order, one pass over the run per step. False where Power
// would fail for a point.
RUN_LOOP bool PowerWhole(const TOperand& a, double b, double* out, double* x, std::size_t m)
{
    auto n = static_cast<long>(std::fabs(b));
    Map1(a, x, m, [](double v) { return v; });
    bool bSet = false; // out holds the product so far (else it is 1)
    while (n > 0) {
        if (n & 1) {
            if (bSet) {
                for (std::size_t i = 0; i < m; ++i) out[i] *= x[i];
            } else {
                std::copy(x, x + m, out); // 1 * x
                bSet = true;
            }
        }
        n >>= 1;
        if (n > 0)
            for (std::size_t i = 0; i < m; ++i) x[i] *= x[i];
    }
    if (!bSet) std::fill(out, out + m, 1.0);
    if (b < 0) {
        if (!NoZero(TOperand{out, 0}, m)) return false;
        for (std::size_t i = 0; i < m; ++i) out[i] = 1 / out[i];
    }
    return AllFinite(out, m);
}

} // namespace

// One run of m points with no point failing, one pass over the run per step
// of the program; the operands are the input columns themselves, constants or
// the columns of the stack. False as soon as a step fails for any point (the
// caller then takes the run point by point); the values of the points are
// those of Calc, since each goes through the same operations in the same
// order.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
// Also built for AVX2 and chosen when the processor has it: wider registers,
// the same operations (FMA is not enabled, so no multiply and add is fused).
__attribute__((target_clones("avx2", "default")))
#endif
bool TCalcExpress::CalcRun(std::size_t m, const double* const* Columns, std::size_t Base, double* Result)
{
    constexpr std::size_t cRun = cColumnRun;
    double* scratch = FColumns.data() + FStack.size() * cRun; // the one slot past the stack
    TOperand* sp = FOperands.data();                          // next free operand
    auto slot = [&](const TOperand* o) { return FColumns.data() + static_cast<std::size_t>(o - FOperands.data()) * cRun; };
    try {
        for (const TStep& s : FProgram) {
            switch (s.Type) {
            case lxNumber:
                if (!std::isfinite(s.Number)) return false;
                *sp++ = TOperand{nullptr, s.Number};
                continue;
            case lxVariable: {
                const double* c = Columns[static_cast<std::size_t>(s.Index)] + Base;
                if (!AllFinite(c, m)) return false;
                *sp++ = TOperand{c, 0};
                continue;
            }
            case lxToggleSign: return false; // never here: it depends on the points before
            default: break;
            }
            if (s.Type == lxPlus || s.Type == lxMinus || s.Type == lxMul || s.Type == lxDiv || s.Type == lxPower) {
                --sp;
                const TOperand x = sp[-1], y = sp[0];
                double* out = slot(sp - 1);
                bool finite;
                switch (s.Type) {
                case lxPlus: finite = Map2(x, y, out, m, [](double u, double v) { return u + v; }); break;
                case lxMinus: finite = Map2(x, y, out, m, [](double u, double v) { return u - v; }); break;
                case lxMul: finite = Map2(x, y, out, m, [](double u, double v) { return u * v; }); break;
                case lxDiv:
                    finite = NoZero(y, m) && Map2(x, y, out, m, [](double u, double v) { return u / v; });
                    break;
                default:
                    if (!y.p && y.c == std::trunc(y.c) && std::fabs(y.c) <= 1024)
                        finite = PowerWhole(x, y.c, out, scratch, m);
                    else
                        finite = Map2(x, y, out, m, [](double u, double v) { return Power(u, v); });
                    break;
                }
                if (!finite) return false;
                sp[-1] = TOperand{out, 0};
                continue;
            }
            const TOperand x = sp[-1];
            double* out = slot(sp - 1);
            bool finite;
            switch (s.Type) {
            case lxNegate: finite = Map1(x, out, m, [](double u) { return -u; }); break;
            case lxAbs: finite = Map1(x, out, m, [](double u) { return std::fabs(u); }); break;
            case lxSqrt: finite = Map1(x, out, m, [](double u) { return std::sqrt(u); }); break; // NaN below 0
            default: {
                const int type = s.Type;
                finite = Map1(x, out, m, [type](double u) { return Function(type, u); });
                break;
            }
            }
            if (!finite) return false;
            sp[-1] = TOperand{out, 0};
        }
    } catch (const ECalcMath&) {
        return false;
    }
    Map1(FOperands[0], Result, m, [](double u) { return u; });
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
    FColumns.resize((FStack.size() + 1) * cRun);
    FOperands.resize(FStack.size());
    for (std::size_t base = 0; base < n; base += cRun) {
        const std::size_t m = std::min(cRun, n - base);
        uint8_t* bad = Failed + base;
        std::fill(bad, bad + m, 0);
        if (CalcRun(m, Columns, base, Result + base)) continue;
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
