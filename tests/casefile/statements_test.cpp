// The statements a case file may hold after its tables, read in process:
// each is appended to a three-bus case and its effect on the case read is
// checked against the value worked out by hand; every other statement is a
// refusal whose whole message is checked.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "casefile/matpower_reader.h"
#include "refusal.h"

namespace tevo::testing {
namespace {

using casefile::ReadMatpowerCase;
using casefile::SourceCase;

// 17 lines; what a row adds starts on line 18.
const std::string ThreeBuses =
    "function mpc = t\n"
    "% three buses, base kV 12.5\n"
    "mpc.version = '2';\n"
    "mpc.baseMVA = 100;\n"
    "mpc.bus = [\n"
    "\t1\t3\t0\t0\t0\t0\t1\t1.02\t0\t12.5\t1\t1.1\t0.9;\n"
    "\t2\t1\t50\t20\t0\t0\t1\t1\t0\t12.5\t1\t1.1\t0.9;\n"
    "\t3\t2\t20\t10\t0\t0\t1\t1\t0\t12.5\t1\t1.1\t0.9;\n"
    "];\n"
    "mpc.gen = [\n"
    "\t1\t0\t0\tInf\t-Inf\t1.02\t100\t1\t0\t0;\n"
    "\t3\t40\t0\tInf\t-Inf\t1.01\t100\t1\t0\t0;\n"
    "];\n"
    "mpc.branch = [\n"
    "\t1\t2\t0.01\t0.1\t0.02\t0\t0\t0\t0\t0\t1;\n"
    "\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t1;\n"
    "];\n";

SourceCase Read(const std::string& statements) { return ReadMatpowerCase(ThreeBuses + statements, "t.m"); }

const char* const BusNames =
    "[PQ, PV, REF, NONE, BUS_I, BUS_TYPE, PD, QD, GS, BS, BUS_AREA, VM, ...\n"
    "    VA, BASE_KV, ZONE, VMAX, VMIN, LAM_P, LAM_Q, MU_VMAX, MU_VMIN] = idx_bus;\n";

// One accepted set of statements and a single number that shows its effect. The name becomes part
// of the GoogleTest name, so it must be unique in the table and hold only letters, digits and
// underscores.
struct Effect {
  const char* name;
  std::string statements;
  // A plain function pointer, so a lambda given here may not capture anything; it can look only at
  // the case that was read.
  double (*probe)(const SourceCase&);
  // Worked out from the numbers in ThreeBuses, so a change to that table has to be followed here.
  // For example, ColumnsOfTheSameTable takes Pd 50 and Qd 20 of the second bus: 50 * 0.5 + 20 =
  // 45.
  double expected;
};

// Serves the rows that test an expression: they assign its result to mpc.baseMVA and read it back
// here. ThreeBuses sets the base to 100, so a row that expects 100 after a skipped "if" shows that
// the assignment did not run.
double Base(const SourceCase& c) { return c.baseMva; }

// Rows on index names give each name its own decimal weight, so a wrong number shows in the sum:
// 54.21 is COST 5, NCOST 4, POLYNOMIAL 2 and MODEL 1. Other rows separate two possible readings.
// 2^3^2 is (2^3)^2 = 64 and not 2^9 = 512; 10 - -2^2 is 10 + 4 = 14, since the sign is applied
// after the power. ColumnListsElementByElement needs the whole right side worked out before
// anything is stored: x is 0.1 / 0.01 = 10, but would be 0.1 / 0.1 = 1 if the new r were already
// in place.
const Effect Effects[] = {
    // Index names: each function's outputs in its own order.
    {"BusColumnNames", std::string(BusNames) + "mpc.bus(:, VMAX) = 1.05 + 0 * (PQ + PV + REF + NONE);\n",
     [](const SourceCase& c) { return c.buses[2].vmax; }, 1.05},
    {"BusColumnNumbers", std::string(BusNames) + "mpc.baseMVA = BUS_I + 10 * BASE_KV + 100 * MU_VMIN;\n",
     Base, 1 + 100 + 1700},
    {"BranchAngleLimitsBeforeFlows",
     "[F_BUS, T_BUS, BR_R, BR_X, BR_B, RATE_A, RATE_B, RATE_C, TAP, SHIFT, BR_STATUS, PF, QF, PT, QT, "
     "MU_SF, MU_ST, ANGMIN, ANGMAX, MU_ANGMIN, MU_ANGMAX] = idx_brch;\n"
     "mpc.branch(:, SHIFT) = ANGMIN + ANGMAX / 100 + PF * 1000 + MU_ANGMAX * 1e5;\n",
     [](const SourceCase& c) { return c.branches[1].angle; }, 12 + 0.13 + 14000 + 2.1e6},
    {"GenMultipliersAfterCapability",
     "[GEN_BUS, PG, QG, QMAX, QMIN, VG, MBASE, GEN_STATUS, PMAX, PMIN, MU_PMAX, MU_PMIN, MU_QMAX, "
     "MU_QMIN, PC1, PC2, QC1MIN, QC1MAX, QC2MIN, QC2MAX, RAMP_AGC, RAMP_10, RAMP_30, RAMP_Q, APF] "
     "= idx_gen;\nmpc.gen(:, PMAX) = MU_PMAX * 10 + PC1 + APF / 100 + MU_QMIN / 1e4;\n",
     [](const SourceCase& c) { return c.generators[0].pmax; }, 231 + 0.21 + 0.0025},
    {"CostNames", "[PW_LINEAR, POLYNOMIAL, MODEL, STARTUP, SHUTDOWN, NCOST, COST] = idx_cost();\n"
                  "mpc.baseMVA = COST * 10 + NCOST + POLYNOMIAL / 10 + MODEL / 100;\n",
     Base, 54.21},
    {"SkippedOutputs", "[~, ~, REF] = idx_bus;\nmpc.baseMVA = REF;\n", Base, 3},
    // Expressions.
    {"Precedence", "x = 2 + 3 * 4 ^ 2 / 8 - -1;\nmpc.baseMVA = x;\n", Base, 9},
    {"SignBelowPower", "mpc.baseMVA = 10 - -2^2;\n", Base, 14},
    {"PowersFromTheLeft", "mpc.baseMVA = 2^3^2;\n", Base, 64},
    {"SignedExponent", "mpc.baseMVA = 4^-0.5 * 200;\n", Base, 100},
    {"Parentheses", "mpc.baseMVA = (1 + 2) * (3 + 4);\n", Base, 21},
    {"WordsWithoutBlanks", "a=6;b=a*2/3-1;mpc.baseMVA=b^2+.5e1;\n", Base, 14},
    {"Functions",
     "mpc.baseMVA = sqrt(16) + abs(-2) + cos(0) + sin(0) + tan(0) + atan(1) * 4 / pi + "
     "asin(1) * 2 / pi + acos(1);\n",
     Base, 9},
    {"SingleElements", "mpc.baseMVA = mpc.bus(2, 3) + mpc.gen(2, 2) + mpc.branch(1, 4) * 10;\n", Base, 91},
    {"BaseInAnExpression", "Sbase = mpc.baseMVA * 1e6;\nmpc.baseMVA = Sbase / 1e7;\n", Base, 10},
    // Whole columns.
    {"ColumnsOfTheSameTable", "mpc.bus(:, 4) = mpc.bus(:, 3) .* 0.5 + mpc.bus(:, 4);\n",
     [](const SourceCase& c) { return c.buses[1].qd; }, 45},
    {"ColumnListsElementByElement", "mpc.branch(:, [3 4]) = mpc.branch(:, [3, 4]) ./ mpc.branch(:, [4 3]);\n",
     [](const SourceCase& c) { return c.branches[0].x; }, 10},
    {"ElementWisePower", "mpc.branch(:, 5) = mpc.branch(:, 5) .^ 2;\n",
     [](const SourceCase& c) { return c.branches[1].b; }, 0.04 * 0.04},
    {"NumberTimesColumns", "mpc.gen(:, 2) = 2 * mpc.gen(:, 2);\n",
     [](const SourceCase& c) { return c.generators[1].pg; }, 80},
    {"FunctionOfColumns", "mpc.bus(:, 9) = -abs(mpc.bus(:, 3));\n",
     [](const SourceCase& c) { return c.buses[1].va; }, -50},
    {"NumberIntoColumns", "mpc.bus(:, [12, 13]) = 1.2;\n",
     [](const SourceCase& c) { return c.buses[0].vmin; }, 1.2},
    {"InFileOrder", "mpc.bus(:, 3) = mpc.bus(:, 3) * 2;\nmpc.bus(:, 3) = mpc.bus(:, 3) + 1;\n",
     [](const SourceCase& c) { return c.buses[1].pd; }, 101},
    {"OhmsToPerUnit",
     std::string(BusNames) +
         "[F_BUS, T_BUS, BR_R, BR_X] = idx_brch;\n"
         "Vbase = mpc.bus(1, BASE_KV) * 1e3;      %% in Volts\n"
         "Sbase = mpc.baseMVA * 1e6;              %% in VA\n"
         "mpc.branch(:, [BR_R BR_X]) = mpc.branch(:, [BR_R BR_X]) / (Vbase^2 / Sbase);\n",
     [](const SourceCase& c) { return c.branches[1].x; }, 0.2 / (12500.0 * 12500.0 / 1e8)},
    // if ... end, and the fields the load flow does not use.
    {"IfZeroSkipped", "if 0; mpc.baseMVA = 10; end\n", Base, 100},
    {"IfNameTaken", "flag = 2;\nif flag\n  mpc.baseMVA = 10;\nend\n", Base, 10},
    {"IfSkipsItsTables", "if 0\n  mpc.bus(:, 3) = 0;\n  mpc.gen = [\n\t1\t0\t0\t0\t0\t1\t100\t1\t0\t0;\n  ];\nend\n",
     [](const SourceCase& c) { return c.buses[1].pd + static_cast<double>(c.generators.size()); }, 52},
    {"IfNested", "if 1\n  if 0\n    mpc.baseMVA = 1;\n  end\n  mpc.baseMVA = 50;\nend\n", Base, 50},
    {"IfSkipsWhatIsNotAssigned", "if 0\n  mpc.baseMVA = not_assigned * 2;\nend\n", Base, 100},
    {"IfOnOneLine", "if 1, mpc.baseMVA = 20; end\n", Base, 20},
    {"PlainFieldsPassedOver",
     "mpc.gencost = [\n\t2\t0\t0\t3\t0\t20\t0;\n];\nmpc.gentype = {'ST'; 'NG'};\nmpc.x.y = -Inf;\n",
     Base, 100},
    {"FunctionClosedAtTheEnd", "mpc.baseMVA = 30;\nend\n", Base, 30},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Effect. Without it a failure would show the parameter as raw bytes instead of its name.
void PrintTo(const Effect& e, std::ostream* os) { *os << e.name; }

// TEST_P runs under the suite name "Casefile/StatementEffect". The plain TESTs further down that
// are also called StatementEffect form a suite of their own and have no parameter, so GetParam()
// is not for them.
class StatementEffect : public ::testing::TestWithParam<Effect> {};

TEST_P(StatementEffect, GivesTheValueWorkedOutByHand) {
  const Effect& e = GetParam();
  // The comparison allows four units in the last place, because reader and test may round
  // differently on the way to the same value, as in 0.2 / (12500^2 / 1e8) = 0.128. A refusal
  // thrown by Read is not caught here and fails the test through GoogleTest's own handling of
  // exceptions.
  EXPECT_DOUBLE_EQ(e.probe(Read(e.statements)), e.expected) << e.statements;
}

// The last argument replaces the default numbering of the instances with the row's name, so a
// single row can be run by a filter ending in, say, "/Precedence", and inserting a row does not
// rename the others.
INSTANTIATE_TEST_SUITE_P(Casefile, StatementEffect, ::testing::ValuesIn(Effects),
                         [](const auto& info) { return std::string(info.param.name); });

// One refused set of statements with the whole text expected for it. The message begins with the
// line number, so a row checks where the reader places the fault as well as how it words it.
struct Refusal {
  const char* name;
  std::string statements;
  std::string message;  // after "t.m"
};

// The general refusal, shared by the rows whose statement has none of the accepted forms and by
// the one that is too long. It must stay above Refusals: both are built at run time, in the order
// of their definitions in this file, and the rows copy this text while the table is built.
const std::string NotRead =
    "this statement is not read; after its tables a case file may hold only \"[NAMES] = idx_bus\" "
    "(or idx_brch, idx_gen, idx_cost), \"NAME = expression\", \"mpc.baseMVA = expression\", column "
    "assignments \"mpc.bus(:, COLUMNS) = expression\" and \"if NAME ... end\".";

const Refusal Refusals[] = {
    // Tables changed otherwise than by whole columns.
    {"OneElementAssigned", "mpc.bus(2, 3) = 0;\n",
     ":18: this statement changes mpc.bus by code that is not read; mpc.bus is assigned as a matrix of "
     "numbers, or by whole columns as mpc.bus(:, COLUMNS) = expression."},
    {"RowsAssigned", "mpc.bus(1:2, 3) = 0;\n",
     ":18: mpc.bus is indexed as mpc.bus(ROW, COLUMN) or mpc.bus(:, COLUMNS) only."},
    {"TableAssignedByCode", "mpc.branch = mpc.branch;\n",
     ":18: mpc.branch must be a matrix of numbers in [ ]."},
    {"ColumnAssignedThatDoesNotExist", "mpc.bus(:, 14) = 0;\n",
     ":18: mpc.bus has no column 14: its rows have 13 numbers."},
    {"ColumnReadThatDoesNotExist", "mpc.baseMVA = mpc.gen(1, 11);\n",
     ":18: mpc.gen has no column 11: its rows have 10 numbers."},
    {"ColumnZero", "mpc.bus(:, 0) = 1;\n", ":18: the column is 0; an index is a whole number from 1."},
    {"RowBeyondTheTable", "mpc.baseMVA = mpc.bus(4, 3);\n",
     ":18: the row of mpc.bus is 4, beyond the 3 there are."},
    {"ColumnsOfAnotherTable", "mpc.bus(:, 3) = mpc.branch(:, 3);\n",
     ":18: columns of mpc.branch are used in an assignment to columns of mpc.bus; the right side uses "
     "columns of the same table only."},
    {"ColumnsIntoAName", "x = mpc.bus(:, 3);\n",
     ":18: whole columns of mpc.bus are used only in an assignment to columns of mpc.bus; here one "
     "number is needed."},
    {"FewerColumnsThanAssigned", "mpc.bus(:, [3 4]) = mpc.bus(:, 3);\n",
     ":18: the right side holds 1 column of mpc.bus for the 2 assigned."},
    {"ColumnsOfTwoWidths", "mpc.bus(:, 3) = mpc.bus(:, [3 4]) + mpc.bus(:, 3);\n",
     ":18: the two sides of \"+\" hold 2 columns and 1."},
    {"MatrixProduct", "mpc.bus(:, 3) = mpc.bus(:, 3) * mpc.bus(:, 4);\n",
     ":18: \"*\" on whole columns is a matrix operation; write \".*\" for element by element."},
    {"NumberDividedByColumns", "mpc.bus(:, 3) = 1 / mpc.bus(:, 3);\n",
     ":18: \"/\" on whole columns is a matrix operation; write \"./\" for element by element."},
    {"ListOfExpressions", "mpc.bus(:, [3 + 1]) = 0;\n",
     ":18: a list of columns holds names and numbers only, not \"+\"."},
    // Other fields of mpc.
    {"UnusedFieldByCode", "mpc.gencost(:, 5) = 1;\n",
     ":18: this statement changes mpc.gencost by code that is not read; a field the load flow does not "
     "use may hold only plain numbers and texts."},
    {"UnusedFieldComputed", "mpc.areas = [1 2] * 2;\n",
     ":18: this statement changes mpc.areas by code that is not read; a field the load flow does not "
     "use may hold only plain numbers and texts."},
    {"WholeCaseByCode", "mpc = ext2int(mpc);\n",
     ":18: this statement changes mpc by code that is not read; only its fields are assigned."},
    {"FieldOfATable", "mpc.bus.extra = 1;\n",
     ":18: this statement changes mpc.bus.extra by code that is not read; mpc.bus is assigned as a "
     "matrix of numbers, or by whole columns as mpc.bus(:, COLUMNS) = expression."},
    {"BaseIndexed", "mpc.baseMVA(1) = 10;\n",
     ":18: this statement changes mpc.baseMVA by code that is not read; it is assigned as "
     "mpc.baseMVA = expression."},
    {"WholeTableInAnExpression", "mpc.baseMVA = mpc.bus;\n",
     ":18: mpc.bus is not a number; of mpc an expression uses mpc.baseMVA, single elements "
     "mpc.bus(ROW, COLUMN) and whole columns mpc.bus(:, COLUMNS)."},
    // Names and expressions that cannot be evaluated.
    {"NameNotAssigned", "Vbase = mpc.bus(1, BASE_KV) * 1e3;\n",
     ":18: the name BASE_KV is not assigned before this statement."},
    {"UnknownFunction", "mpc.baseMVA = max(2, 3);\n",
     ":18: \"max(\" is neither an element or columns of mpc.bus, mpc.gen or mpc.branch nor one of the "
     "functions sin, cos, tan, asin, acos, atan, sqrt, abs."},
    {"NoRealRoot", "mpc.baseMVA = sqrt(-1);\n", ":18: sqrt(-1) has no real value."},
    {"NoRealPower", "mpc.baseMVA = (-8)^(1/3);\n",
     ":18: -8 to the power 0.3333333333333333 has no real value."},
    {"TextInAnExpression", "mpc.baseMVA = 'abc';\n", ":18: unexpected the text 'abc' in this statement."},
    {"Comparison", "x = 1;\nif x == 1\nend\n", ":19: unexpected \"=\" in this statement."},
    {"Transpose", "x = 2';\n", ":18: unexpected \"'\" in this statement."},
    {"NotANumber", "x = 3x;\n", ":18: \"3x\" is neither a number nor a name."},
    {"ExpressionEndsEarly", "x = 3 *;\n", ":18: this statement ends where a value or a bracket is expected."},
    {"NestedTooDeep", "x = " + std::string(300, '(') + "1" + std::string(300, ')') + ";\n",
     ":18: this expression nests more than 200 levels deep."},
    {"StatementOverLong", "x = 1" + [] {
       // Builds a sum of 6001 ones, which is well formed and nests no parentheses, so its length
       // is the only thing that sets it apart from an accepted "NAME = expression". The lambda is
       // called on the spot, while the table is being built.
       std::string terms;
       for (int k = 0; k < 6000; ++k) terms += " + 1";
       return terms;
     }() + ";\n",
     ":18: " + NotRead},
    {"BracketsTooDeep", "x = " + std::string(1001, '[') + "\n", ":18: brackets nest more than 1000 deep here."},
    {"FunctionNameAssigned", "sqrt = 2;\n",
     ":18: the name sqrt is kept for the function of that name; it is not assigned."},
    {"TooManyIndexNames", "[A, B, C, D, E, F, G, H] = idx_cost;\n",
     ":18: idx_cost gives 7 column numbers, not 8."},
    {"OtherMultipleAssignment", "[nb, nc] = size(mpc.bus);\n",
     ":18: " + NotRead},
    {"CallStatement", "disp(mpc.baseMVA)\n",
     ":18: " + NotRead},
    {"IndexedName", "x(2) = 1;\n",
     ":18: " + NotRead},
    // Control flow.
    {"Return", "return;\nmpc.baseMVA = 10;\n",
     ":18: \"return\" is not read; of the statements that change the order in which a file runs only "
     "\"if NAME ... end\" is."},
    {"ForLoop", "for k = 1:3\n  mpc.bus(k, 3) = 0;\nend\n",
     ":18: \"for\" is not read; of the statements that change the order in which a file runs only "
     "\"if NAME ... end\" is."},
    {"Else", "if 0\nelse\n  mpc.baseMVA = 10;\nend\n",
     ":19: \"else\" is not read; of the statements that change the order in which a file runs only "
     "\"if NAME ... end\" is."},
    {"Eval", "eval('mpc.baseMVA = 10;');\n", ":18: eval(...) runs code that is not read."},
    {"EvalInSkippedCode", "if 0\n  eval('mpc.baseMVA = 10;');\nend\n", ":19: eval(...) runs code that is not read."},
    {"LocalFunction", "function x = helper\n  x = 1;\nend\n",
     ":18: a function defined here is not read; only the file's leading \"function mpc = NAME\" is."},
    {"AfterTheFunctionsEnd", "end\nmpc.baseMVA = 10;\n",
     ":19: this statement follows the \"end\" of the file's function; nothing after it is read."},
    {"IfNotClosed", "if 1\n  mpc.baseMVA = 10;\n", ":18: the file ends before the \"if\" opened here is closed by \"end\"."},
    {"IfWithoutCondition", "if\nend\n", ":18: this \"if\" has no condition."},
    {"IfNaN", "if NaN\nend\n", ":18: the condition of this \"if\" is NaN."},
    {"IfOnColumns", "if mpc.bus(:, 3)\nend\n",
     ":18: whole columns of mpc.bus are used only in an assignment to columns of mpc.bus; here one "
     "number is needed."},
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Kept apart from StatementEffect because GoogleTest ties a fixture to one parameter type. As
// there, the plain TEST of the same name below is a separate suite.
class StatementRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(StatementRefusal, NamesItsLine) {
  const Refusal& r = GetParam();
  // If the statements are accepted, RefusalOf records a failure and returns "", so the comparison
  // fails as well and prints them. The case that Read returns is dropped; only the exception
  // matters here.
  EXPECT_EQ(RefusalOf([&] { Read(r.statements); }), std::string("t.m") + r.message) << r.statements;
}

INSTANTIATE_TEST_SUITE_P(Casefile, StatementRefusal, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A file without the leading function: an "end" there closes nothing, and a
// function later in the file is still a local one.
TEST(StatementRefusal, EndOfAScriptClosesNoIf) {
  const std::string script = ThreeBuses.substr(ThreeBuses.find('\n') + 1);
  EXPECT_EQ(RefusalOf([&] { ReadMatpowerCase(script + "end\n", "s.m"); }),
            "s.m:17: this \"end\" closes no \"if\".");
  EXPECT_EQ(RefusalOf([&] { ReadMatpowerCase("function mpc = t(x)\n" + script, "s.m"); }),
            "s.m:1: this function is not read as a case file's, which starts \"function mpc = NAME\".");
}

// A byte-order mark before the first statement is passed over, as before a
// Common Data Format title card.
TEST(StatementEffect, ByteOrderMarkPassedOver) {
  const SourceCase c = ReadMatpowerCase("\xEF\xBB\xBF" + ThreeBuses, "t.m");
  EXPECT_EQ(c.buses.size(), 3U);
  EXPECT_EQ(c.buses[1].line, 7);
}

// The line a file ends on, counted as the file is read: a last line end
// opens no line, CR LF, LF and CR each end one, and lines in comments count.
TEST(StatementEffect, LastLineUnderEachLineEnd) {
  // Rewrites ThreeBuses with another line end and leaves all else as it is, so the count must stay
  // at 17 whichever end is used.
  const auto withEnds = [](const std::string& lineEnd) {
    std::string text;
    for (const char c : ThreeBuses) text += c == '\n' ? lineEnd : std::string(1, c);
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    int lastLine;
  } cases[] = {
      {"LF", ThreeBuses, 17},
      {"CR LF", withEnds("\r\n"), 17},
      {"CR", withEnds("\r"), 17},
      {"NoLastLineEnd", ThreeBuses + "mpc.baseMVA = 100;", 18},
      {"BlankLinesAfter", ThreeBuses + "\n \r\n\t\r", 20},
      {"CommentLast", ThreeBuses + "% the end", 18},
      {"BlockCommentLast", ThreeBuses + "%{\nmpc.bus = [];\r\n%}\n", 20},
      {"ContinuationLast", ThreeBuses + "x = 1 + ...\n 2;\n", 19},
      {"LF CR", ThreeBuses + "\r", 18},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadMatpowerCase(c.text, "t.m").lastLine, c.lastLine) << c.name;
  }
  const std::string withoutBranches = withEnds("\r").substr(0, ThreeBuses.find("mpc.branch"));
  EXPECT_EQ(RefusalOf([&] { ReadMatpowerCase(withoutBranches, "t.m"); }),
            "t.m:13: the file ends without mpc.branch; a case file needs mpc.baseMVA, mpc.bus, "
            "mpc.gen and mpc.branch.");
}

// Texts are read between their quotes, a doubled quote standing for one.
TEST(StatementEffect, BusNamesWithDoubledQuotes) {
  // The names go to the buses in the order of the rows. In the last text the three closing quotes
  // are a doubled one, which stands for a quote, and then the one that ends the text. Both kinds
  // of quote are tried, each doubled inside its own kind.
  const SourceCase c = Read("mpc.bus_name = {'O''Hare'; \"say \"\"hi\"\"\"; 'it''s ''x'''};\n");
  // Stops the test here if the count is wrong, since the lines below index the buses without a
  // check.
  ASSERT_EQ(c.buses.size(), 3U);
  EXPECT_EQ(c.buses[0].name, "O'Hare");
  EXPECT_EQ(c.buses[1].name, "say \"hi\"");
  EXPECT_EQ(c.buses[2].name, "it's 'x'");
}

}  // namespace
}  // namespace tevo::testing
