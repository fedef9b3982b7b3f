#pragma once
// The formula language of calculated channels: a lexer and recursive-descent
// parser that turn a formula such as "(a+b)/2" or "sqrt(a^2+b^2)" into a tree
// once, collect the variables it names, and evaluate the tree as often as the
// caller sets new variable values.
//
//   TCalcExpress e;
//   e.SetFormula("sqrt(a^2+b^2)");     // ECalcFormula on a parse error
//   e.Variables[0].Value = 3; e.Variables[1].Value = 4;
//   double r = e.Calc();               // 5; ECalcMath on an arithmetic error
//
// Formulas come from template files and typed text, so the parser bounds its
// nesting and rejects every character outside the language; evaluation walks a
// flat program made from the tree, so no formula can exhaust the stack.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A formula that does not parse. The message is "Error brackets" when the
// brackets do not balance and empty otherwise.
class ECalcFormula : public std::runtime_error {
public:
    explicit ECalcFormula(const std::string& sMsg) : std::runtime_error(sMsg) {}
};

// What went wrong in an evaluation.
enum class TCalcMathKind {
    Range,      // a function outside its domain, or any other result that is no number
    ZeroDivide, // a division by zero
    Overflow,   // a result too large
};

// An arithmetic error during evaluation: division by zero, a function outside
// its domain, an overflow or any other result that is not a finite number.
class ECalcMath : public std::runtime_error {
public:
    explicit ECalcMath(const std::string& sMsg, TCalcMathKind K = TCalcMathKind::Range)
        : std::runtime_error(sMsg), Kind(K)
    {
    }
    TCalcMathKind Kind;
};

// Lexeme codes, also the node types.
enum TCalcLex : int {
    lxEnd = 0,
    lxOpen = 1,
    lxClose = 2,
    lxPlus = 3,
    lxMinus = 4,
    lxMul = 5,
    lxDiv = 6,
    lxNumber = 7,
    lxVariable = 8,
    lxNegate = 9, // made by the parser
    lxCos = 10,
    lxSin = 11,
    lxTan = 12,
    lxCtg = 13,
    lxAbs = 14,
    lxSgn = 15,
    lxSqrt = 16,
    lxLn = 17,
    lxExp = 18,
    lxArcSin = 19,
    lxArcCos = 20,
    lxArcTan = 21,
    lxArcCtg = 22,
    lxSinH = 23,
    lxCosH = 24,
    lxTanH = 25,
    lxCtgH = 26,
    lxToggleSign = 28,
    lxPower = 31,
};

class TVariable {
public:
    explicit TVariable(std::string Name) : sName(std::move(Name)) {}
    std::string sName; // as written in the formula, lower case
    double Value = 1.0;
};

class TVariableList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TVariable& operator[](int Index) { return *FItems.at(static_cast<std::size_t>(Index)); }
    const TVariable& operator[](int Index) const { return *FItems.at(static_cast<std::size_t>(Index)); }
    TVariable& Items(int Index) { return (*this)[Index]; }
    int Add(const std::string& sName);
    void Clear() { FItems.clear(); }
    // Index of the first variable with exactly this name, -1 when none.
    int FindName(const std::string& sName) const;

private:
    std::vector<std::unique_ptr<TVariable>> FItems;
};

// An operand of TCalcExpress::CalcColumns' runs: a column of the run's values
// or one value for all of them.
struct TCalcOperand {
    const double* p = nullptr; // null: the constant c
    double c = 0;
};

class TCalcExpress {
public:
    // Nesting of brackets and function calls deeper than this is a parse error.
    static constexpr int cMaxNesting = 200;

    // Empty variable list, then the formula "0".
    TCalcExpress();
    ~TCalcExpress();
    TCalcExpress(const TCalcExpress&) = delete;
    TCalcExpress& operator=(const TCalcExpress&) = delete;

    // Parses Value (lower-cased first). On success the tree holds the formula and
    // Variables its variables in order of first appearance, each with Value 1.0.
    // On failure ECalcFormula; the tree is then empty and Calc gives 0.
    void SetFormula(const std::string& Value);
    const std::string& Formula() const { return FFormula; }

    // The value of the formula for the current variable values; 0 without a
    // tree. ECalcMath on an arithmetic error.
    double Calc();
    // The formula for N points at once: Columns[v] holds N values of variable
    // v, Result[i] gets the value of point i and Failed[i] 1 where Calc would
    // raise ECalcMath for it (Result[i] is then meaningless, 0 otherwise).
    // The same values as Calc point by point, in a fraction of the time.
    // Result is written while the columns are read: it must not overlap them.
    void CalcColumns(std::size_t N, const double* const* Columns, double* Result, uint8_t* Failed);
    // CalcColumns takes the points in runs of this many.
    static constexpr std::size_t cColumnRun = 1024;

    TVariableList Variables;

    // The formula names togglesign. Its alternating sign is a state of the
    // object that SetFormula keeps: formulas evaluated one after the other on
    // one object hand it on, which a caller with one object per formula does
    // with ToggleState and SetToggleState.
    bool UsesToggleSign() const;
    bool ToggleState() const { return FToggleSign; }
    void SetToggleState(bool b) { FToggleSign = b; }

    // A node of the tree: type (a lexeme code), token (the number text, or for
    // a variable its decimal index into Variables) and the two operands as
    // indices into the node store (-1 for none). Unary and function nodes use
    // only the first operand; a power node has the base first.
    struct TNode {
        int Type = 0;
        std::string Token;
        int Op1 = -1;
        int Op2 = -1;
    };
    // Root index of the tree, -1 when there is none.
    int Tree() const { return FTree; }

private:
    struct TParseError {};
    // Lexer.
    int GetLex();
    int Lex(); // GetLex, the code kept in FLex
    void Fail();
    bool ReadNumber(std::size_t& p);
    // Parser: every function finds its first lexeme read or reads it itself.
    int Expression(int Depth);
    int Term(int Depth);
    int Factor(int Depth);
    int NewNode(int Type, std::string Token = {}, int Op1 = -1, int Op2 = -1);
    void Compile();
    bool CalcRun(std::size_t m, const double* const* Columns, std::size_t Base, std::size_t N, double* Result);

    std::string FFormula;
    char FDecimalSeparator = '.';
    bool Err = false;
    bool FTooDeep = false;
    int Bc = 0;
    int PrevLex = 0;
    int Curlex = 0;
    int FLex = 0; // the code GetLex returned last (also the end of the text)
    std::size_t Pos = 1; // 1-based reading position
    std::string FToken;
    int FTree = -1;
    std::vector<TNode> FNodes;
    bool FToggleSign = false;

    // The tree in evaluation order (operands first, the first before the
    // second), with the numbers converted once.
    struct TStep {
        int Type;
        int Index;        // variable index
        double Number; // number value
    };
    std::vector<TStep> FProgram;
    std::vector<double> FStack;
    std::vector<double> FColumns; // CalcColumns' stack, a column per slot; CalcRun's blocks in it too
    std::vector<TCalcOperand> FOperands; // CalcRun's stack
    std::vector<TVariable*> FVariables; // of the program, in index order
};
