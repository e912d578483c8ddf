// Malformed and refused sources, each an edit of a small fixture: the real
// tevo-import exits with 1, writes nothing, and gives one worded message that
// names the line of the source where there is one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_support.h"

namespace tevo::testing {
namespace {

// One edit of a fixture and the message it must cause. The members point to string literals, which
// keeps the table below plain data that lives as long as the program. Text handed over this way
// ends at its first NUL, so an edit that puts a NUL into the source cannot be a row here and is
// tested in MalformedSourceBytes with std::string.
struct Malformed {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only, as GoogleTest demands.
  const char* name;
  const char* fixture;  // tiny.m or tiny_cdf.txt
  // Must be long enough to reach the intended row. ZeroImpedance looks for "0.02\t0.2", since a
  // bare "0.02" would first match the fifth number of branch 1 and leave the impedance of branch 2
  // as it was.
  const char* from;     // the first occurrence is replaced
  const char* to;
  // Starts with ":LINE: ", or with ": " where the problem has no single line, such as a case
  // without a generator bus. The final newline is added by the test.
  const char* message;  // after "SOURCE" (the fixture's name)
};

// Every row edits one place, so the expected message belongs to that edit alone. The Common Data
// Format rows depend on exact columns: an edit of equal length leaves later fields where they
// were. In FieldOutOfItsColumns the 10 moves from columns 58-59 to 60-61 while the 40 stays in
// 66-67, so columns 60-67 read "10    40" and are refused as one number. BusSectionNotEnded
// removes the -999 card, so the heading of the branches is read as a bus card and the message is
// about its length.
const Malformed MalformedSources[] = {
    // Case files.
    {"MissingMatrix", "tiny.m", "mpc.branch = [\n\t1\t2\t0.01\t0.1\t0.02\t0\t0\t0\t0\t0\t1;\n\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t1;\n];\n", "",
     ":13: the file ends without mpc.branch; a case file needs mpc.baseMVA, mpc.bus, mpc.gen and mpc.branch."},
    {"MissingBase", "tiny.m", "mpc.baseMVA = 100;", "",
     ":17: the file ends without mpc.baseMVA; a case file needs mpc.baseMVA, mpc.bus, mpc.gen and mpc.branch."},
    {"RowOfTheWrongLength", "tiny.m", "\t2\t1\t50\t20\t0\t0\t1\t1\t0\t0\t1\t1.1\t0.9;", "\t2\t1\t50\t20\t0\t0\t1\t1\t0\t0\t1\t1.1;",
     ":7: this row of mpc.bus has 12 numbers, its first row (line 6) 13; every row of a matrix has the same length."},
    {"RowsTooShort", "tiny.m", "\t1\t0\t0\tInf\t-Inf\t1.02\t100\t1\t0\t0;\n\t3\t40\t0\tInf\t-Inf\t1.01\t100\t1\t0\t0;", "\t1\t0\t0\tInf\t-Inf\t1.02\t100\t1;\n\t3\t40\t0\tInf\t-Inf\t1.01\t100\t1;",
     ":11: this row of mpc.gen has 8 numbers; a gen row needs at least 10 (bus, Pg, Qg, Qmax, Qmin, Vg, mBase, status, Pmax, Pmin)."},
    {"NonNumericField", "tiny.m", "\t50\t20\t", "\t5O\t20\t",
     ":7: mpc.bus holds \"5O\", which is not a number."},
    {"UnclosedMatrix", "tiny.m", "\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t1;\n];", "\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t1;",
     ":14: the file ends before the matrix mpc.branch opened here is closed by \"]\"."},
    {"UnclosedText", "tiny.m", "mpc.version = '2';", "mpc.version = '2;",
     ":3: the text in quotes that starts here is not closed on its line."},
    {"OtherVersion", "tiny.m", "mpc.version = '2';", "mpc.version = '1';",
     ":3: case-file format version 1 is not supported; only version 2 is read."},
    // Statements that stay unread: a table changed otherwise than by whole
    // columns, code that changes the order in which the file runs, and a
    // name that cannot be evaluated.
    {"ElementChangedByCode", "tiny.m", "mpc.branch = [", "mpc.bus(2, 3) = 0;\nmpc.branch = [",
     ":14: this statement changes mpc.bus by code that is not read; mpc.bus is assigned as a matrix "
     "of numbers, or by whole columns as mpc.bus(:, COLUMNS) = expression."},
    {"ReturnNotRead", "tiny.m", "mpc.branch = [", "return;\nmpc.branch = [",
     ":14: \"return\" is not read; of the statements that change the order in which a file runs "
     "only \"if NAME ... end\" is."},
    {"LocalFunctionNotRead", "tiny.m", "mpc.branch = [", "function b = helper\nb = 1;\nend\nmpc.branch = [",
     ":14: a function defined here is not read; only the file's leading \"function mpc = NAME\" is."},
    {"EvalNotRead", "tiny.m", "mpc.branch = [", "eval('mpc.baseMVA = 10;');\nmpc.branch = [",
     ":14: eval(...) runs code that is not read."},
    {"NameThatCannotBeEvaluated", "tiny.m", "mpc.branch = [", "Vbase = mpc.bus(1, BASE_KV) * 1e3;\nmpc.branch = [",
     ":14: the name BASE_KV is not assigned before this statement."},
    {"ZeroBase", "tiny.m", "mpc.baseMVA = 100;", "mpc.baseMVA = 0;",
     ":4: the base power is 0 MVA; it must be above 0."},
    {"BadBusType", "tiny.m", "\t2\t1\t50", "\t2\t5\t50",
     ":7: the bus type is 5; a bus is of type 1 (PQ), 2 (PV), 3 (reference) or 4 (isolated)."},
    {"FractionalBusNumber", "tiny.m", "\t2\t1\t50", "\t2.5\t1\t50",
     ":7: bus_i is 2.5; a bus number is a whole number from 1 to 2147483647."},
    {"BusTwice", "tiny.m", "\t3\t2\t20", "\t2\t2\t20",
     ":8: bus 2 is defined twice (first at line 7)."},
    {"GeneratorAtNoBus", "tiny.m", "\t3\t40\t0", "\t9\t40\t0",
     ":12: generator 2 is at bus 9, which is not a bus of the case."},
    {"BranchToNoBus", "tiny.m", "\t2\t3\t0.02", "\t2\t7\t0.02",
     ":16: branch 2 joins bus 7, which is not a bus of the case."},
    {"NotANumberValue", "tiny.m", "\t2\t3\t0.02", "\t2\t3\tNaN",
     ":16: r is NaN, not a finite number."},
    {"NamesForTooFewBuses", "tiny.m", "mpc.branch = [", "mpc.bus_name = {\n\t'A';\n\t'B';\n};\nmpc.branch = [",
     ":14: mpc.bus_name has 2 names for 3 rows of mpc.bus."},
    // Networks that the program cannot solve.
    {"BranchToItself", "tiny.m", "\t2\t3\t0.02", "\t2\t2\t0.02",
     ":16: branch 2 joins bus 2 to itself."},
    {"ZeroImpedance", "tiny.m", "0.02\t0.2", "0\t0",
     ":16: branch 2 (bus 2 to bus 3) has zero impedance; a link needs R or X."},
    {"NotConnected", "tiny.m", "\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t1;", "\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t0;",
     ":8: bus 3 is not connected to the swing bus (bus 1) by in-service branches."},
    {"NoGeneratorBus", "tiny.m", "\t1\t0\t0\tInf\t-Inf\t1.02\t100\t1\t0\t0;\n\t3\t40\t0\tInf\t-Inf\t1.01\t100\t1\t0\t0;", "\t1\t0\t0\tInf\t-Inf\t1.02\t100\t0\t0\t0;\n\t3\t40\t0\tInf\t-Inf\t1.01\t100\t0\t0\t0;",
     ": no generator bus: no reference or generator (PV) bus has an in-service generator to be the swing bus."},
    {"ZeroSetPoint", "tiny.m", "\t3\t40\t0\tInf\t-Inf\t1.01", "\t3\t40\t0\tInf\t-Inf\t0",
     ":12: the voltage set point of this generator is 0 p.u.; a generator bus needs one above 0."},
    {"NotACaseFile", "tiny_cdf.txt", "BUS DATA FOLLOWS", "BUS CARDS FOLLOW",
     ": not a case file: it has neither MATPOWER assignments (mpc.bus, ...) nor an IEEE Common Data Format card \"BUS DATA FOLLOWS\"."},
    // Common Data Format.
    {"TruncatedCard", "tiny_cdf.txt", "    0.0     0.0     0.0     0.0    0\n   2", "    0.0\n   2",
     ":3: the bus card is truncated: it ends at column 98, and its fields reach column 122 (shunt B)."},
    {"NonNumericColumns", "tiny_cdf.txt", "       50        20", "       5x        20",
     ":4: columns 41-49 (load MW) of the bus card hold \"       5x\", not a number."},
    {"FieldOutOfItsColumns", "tiny_cdf.txt", "       20        10      40", "       20          10    40",
     ":5: columns 60-67 (generation MW) of the bus card hold \"10    40\", not a number."},
    {"TabShiftsColumns", "tiny_cdf.txt", "   1    2  0 0  1 0      0.01", "   1    2  0 0  1 0\t     0.01",
     ":8: columns 20-29 (R) of the branch card hold \"\\x09     0.01\", not a number."},
    {"BadCdfBusType", "tiny_cdf.txt", "Load          0  0  0", "Load          0  0  7",
     ":4: columns 25-26 (type) of the bus card hold \" 7\", not a bus type (0 or 1 load, 2 generator, 3 swing)."},
    {"BusSectionNotEnded", "tiny_cdf.txt", "-999\nBRANCH DATA FOLLOWS", "BRANCH DATA FOLLOWS",
     ":6: the bus card is truncated: it ends at column 51, and its fields reach column 122 (shunt B)."},
    {"BranchSectionMissing", "tiny_cdf.txt", "BRANCH DATA FOLLOWS", "BRANCH CARDS",
     ":7: expected the card \"BRANCH DATA FOLLOWS\" here, found \"BRANCH CARDS                         2 I\"."},
    {"FileEndsInBranches", "tiny_cdf.txt", "-999\nLOSS ZONES FOLLOWS                     0 ITEMS\n-99\nINTERCHANGE DATA FOLLOWS                 0 ITEMS\n-9\nTIE LINES FOLLOWS                     0 ITEMS\n-999\nEND OF DATA\n", "",
     ":9: the file ends inside the BRANCH DATA section (no -999 card)."},
    {"DecimalComma", "tiny_cdf.txt", " 100.0 ", " 100,0 ",
     ":1: columns 32-37 (MVA base) of the title card hold \" 100,0\", not a number."},
    {"TitleCardShifted", "tiny_cdf.txt", " 12/22/26", "    12/22/26",
     ":1: the number in columns 32-37 (MVA base) of the title card, \"    10\", runs on into column "
     "38, which holds \"0\"; the card is shifted from its columns."},
    {"FiveDigitBusNumber", "tiny_cdf.txt", "   2 Load", "10002Load",
     ":4: column 5 of the bus card holds the digit \"2\", where the layout keeps a blank after the bus "
     "number (columns 1-4): the number is longer than its field."},
};

// Holds no state; it only ties the rows of the table to TEST_P, which runs once for each row with
// a scratch directory of its own.
class MalformedSource : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedSource, GivesOneWordedMessageAndWritesNothing) {
  const Malformed& m = GetParam();
  ScratchDir dir;
  // The edited copy keeps the fixture's name, because the importer starts its message with the
  // name it was given. Running in the scratch directory with a bare file name keeps any path out
  // of that message.
  dir.Write(m.fixture, Edited(ReadFile(ImportData() / m.fixture), m.from, m.to));
  const RunResult run = RunImporter({m.fixture}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  // The whole error output is compared, so a second message or a missing newline fails as well as
  // a wrong wording.
  EXPECT_EQ(run.err, std::string(m.fixture) + m.message + "\n");
  // The source must be the only file left: a table begun before the error was found would show up
  // here.
  EXPECT_EQ(dir.List(), std::vector<std::string>{m.fixture});
}

// The last argument names each test after its row instead of its index, so a single case can be
// picked with a filter and stays the same when rows are added.
INSTANTIATE_TEST_SUITE_P(Import, MalformedSource, ::testing::ValuesIn(MalformedSources),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte of the source or of a name that would control a terminal (ESC
// clears it, NUL cut the message, Ctrl-Z shows nothing) is shown as \xNN in
// every message and in the line of the table written.
TEST(MalformedSourceBytes, ControlBytesAreShownAsTheirCodes) {
  // The edits are std::string so that they can hold a NUL; the length 19 is given because a
  // literal is otherwise read only up to its NUL. It counts 7 blanks, the 5, the NUL, 8 blanks and
  // "20", as long as the text replaced, so the NUL stands in column 49 and later fields do not
  // move. "\x1a" is a literal of its own because the B of BRANCH is a hexadecimal digit and would
  // be taken into the escape.
  const struct {
    std::string fixture, from, to, message;
  } cases[] = {
      {"tiny.m", "\t50\t20\t", "\t5\x1b[2J\t20\t", ":7: mpc.bus holds \"5\\x1b\", which is not a number."},
      {"tiny_cdf.txt", "       50        20", std::string("       5\0        20", 19),
       ":4: columns 41-49 (load MW) of the bus card hold \"       5\\x00\", not a number."},
      {"tiny_cdf.txt", "BRANCH DATA FOLLOWS", "\x1a" "BRANCH DATA FOLLOWS",
       ":7: expected the card \"BRANCH DATA FOLLOWS\" here, found \"\\x1aBRANCH DATA FOLLOWS      "
       "              \"."},
  };
  // These checks are those of the table above; the message is added to the exit code check because
  // a loop does not tell which case failed.
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write(c.fixture, Edited(ReadFile(ImportData() / c.fixture), c.from, c.to));
    const RunResult run = RunImporter({c.fixture}, dir.Path());
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.fixture + c.message + "\n");
    EXPECT_EQ(dir.List(), std::vector<std::string>{c.fixture});
  }
  // The names of the source and of the table, in the line that says what
  // was written.
  ScratchDir dir;
  // This part must succeed, since only a written table gives the line that names both files. The
  // bytes stay raw in the real file names and are escaped only in the output: "o\x07ut" becomes
  // the file O\x07UT.PRN, in capitals and with the extension added.
  dir.Write("t\x1bn.m", ReadFile(ImportData() / "tiny.m"));
  const RunResult run = RunImporter({"t\x1bn.m", "o\x07ut"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "t\\x1bn.m: wrote O\\x07UT.PRN (3 buses, 2 links).\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"O\x07UT.PRN", "t\x1bn.m"}));
}

}  // namespace
}  // namespace tevo::testing
