/*
 * Lays out the report as fixed columns of text and sends it to a ReportTarget, so one set of
 * templates serves both the screen and the text in memory. WriteReport passes either kind of
 * network to WriteReportOf, which settles the width of the numbers and runs the sections in order.
 * A table row is a prefix of padded numbers and names, then its values through WriteValue, then a
 * line end. Names and integers are never cut: one too long for its field shifts the rest of its
 * row.
 */
#include "report/report_writer.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "console/console_routines.h"
#include "network/settings.h"
#include "report/number_format.h"
#include "report/program_version.h"
#include "report/result_rows.h"

namespace tevo {

namespace {

constexpr int LinkValueWidth = 8;
constexpr int ResultValueWidth = 9;
// ExponentForm gives w - 6 digits, so 17 columns show 11, all that the rounded decimal holds.
constexpr int NormWidth = 17;
constexpr int LossesGap = 49;  // puts the two losses under the Sp and Sq columns

void Line(ReportTarget& out, std::string_view text) {
  out.Write(text);
  out.LineEnd();
}

template <typename Net>
void Heading(const Net& net, ReportTarget& out, std::string_view InputName,
             const DateTime& now) {
  std::string text = "   AC LOAD OUTPUT: ";
  text.append(ReportHeadingProgram).append("  ");
  text.append(IntegerForm(now.month, 0)).append("/");
  text.append(IntegerForm(now.day, 0)).append("/");
  text.append(IntegerForm(now.year, 0)).append("  ");
  // The times are padded with blanks, not zeros: five past nine and three seconds prints as " 9:
  // 5: 3".
  text.append(IntegerForm(now.hour, 2)).append(":");
  text.append(IntegerForm(now.minute, 2)).append(":");
  text.append(IntegerForm(now.second, 2));
  Line(out, text);
  out.LineEnd();

  text = "   Problem Name: ";
  text.append(net.ProblemName).append(".    From file ").append(InputName).append(".");
  Line(out, text);
  out.LineEnd();

  text = "   ";
  text.append(IntegerForm(net.NBus, 0)).append(" Buses   ");
  text.append(IntegerForm(net.NLink, 0)).append("  Links");
  Line(out, text);
  out.LineEnd();
}

template <typename Net>
void InputLinks(const Net& net, ReportTarget& out, int numberWidth) {
  Line(out, "                         Input Data (p.u.)");
  Line(out, "                 LINK            R       X      Bcap(1/2) ");
  out.LineEnd();
  // The bus and link tables count from 1, and the same index is the number printed.
  for (int k = 1; k <= net.NLink; ++k) {
    std::string text = "  ";
    text.append(IntegerForm(k, numberWidth)).append(" ");
    text.append(StringForm(net.LinkName[k], 20)).append("   ");
    out.Write(text);
    WriteValue(out, net.LinkR[k], LinkValueWidth);
    out.Write("  ");
    WriteValue(out, net.LinkX[k], LinkValueWidth);
    out.Write("  ");
    WriteValue(out, net.LinkB[k], LinkValueWidth);
    out.LineEnd();
  }
}

// "The largest mismatch is  3.2000000000E-12 p.u. at bus 17".
std::string LargestMismatchText(const LargeNetwork& net) {
  std::string text = "The largest mismatch is";
  text.append(ExponentForm(net.LargestMismatch, NormWidth)).append(" p.u. at bus ");
  text.append(IntegerForm(net.LargestMismatchBus, 0));
  return text;
}

template <typename Net>
void Convergence(const Net& net, ReportTarget& out) {
  out.LineEnd();
  if (ReportWarns(net)) {
    out.ScreenBell();
    Line(out, "WARNING: Stopped due to convergence problems.");
  } else {
    std::string text = "Solution Found in ";
    text.append(IntegerForm(net.NewtonIter, 7)).append(" Newton Iterations ");
    Line(out, text);
  }
  std::string text = "The Converge norm is ";
  text.append(ExponentForm(net.ConvergeNorm, NormWidth));
  Line(out, text);
  // The large tables' solution also bounds the largest mismatch; the pages
  // shown before the first step have none.
  if constexpr (std::is_same_v<Net, LargeNetwork>) {
    if (net.LargestMismatchBus > 0) Line(out, LargestMismatchText(net));
  }
  out.LineEnd();
}

// Each value of a results or flows row follows one space.
void RowValue(ReportTarget& out, double x) {
  out.Write(" ");
  WriteValue(out, x, ResultValueWidth);
}

template <typename Net>
void BusResults(const Net& net, ReportTarget& out, int numberWidth) {
  Line(out, "                                  Results (p.u.)");
  Line(out, "   BUS               CURRENT               VOLTAGE           NET INPUT S=VI*");
  Line(out, "                  |I|        <(deg.)    |V|      <(deg.)      Sp      Sq");
  out.LineEnd();
  for (int k = 1; k <= net.NBus; ++k) {
    std::string text = " ";
    text.append(IntegerForm(k, numberWidth)).append(" ").append(StringForm(net.BusName[k], 10));
    out.Write(text);
    // The angles are printed negated, with the swing angle added first.
    RowValue(out, ComplexAbs(net.Ibus[k]));
    // The JSON tables take the same angles without the minus, so an angle of 12.5 there reads
    // -12.5 here.
    RowValue(out, -CurrentAngle(net, k));
    RowValue(out, ComplexAbs(net.V[k]));
    RowValue(out, -VoltageAngle(net, k));
    RowValue(out, net.Pcalc[k]);
    RowValue(out, net.Qcalc[k]);
    out.LineEnd();
  }
  std::string text = " Losses";
  // With numbers 3 wide, the prefix of a bus row takes 1 + 3 + 1 + 10 = 15 columns and its first
  // four values 4 * 10 = 40; the space before Sp makes 56, which is the 7 of " Losses" plus the
  // gap of 49.
  text.append(LossesGap, ' ');
  out.Write(text);
  // The gap already holds the space before this value, so it goes through WriteValue; RowValue
  // would push both losses one column to the right.
  WriteValue(out, net.Losses.re, ResultValueWidth);
  RowValue(out, net.Losses.im);
  out.LineEnd();
}

// The field of the names of the flows rows: 10 within the fixed tables'
// counts; beyond them, where the numbers are widened, one wider than the
// longest name too, so that no name runs into the bus number before it.
template <typename Net>
int FlowNameWidth(const Net& net) {
  int width = 10;
  // The same test as in NumberWidth, so that names and numbers leave their fixed widths together;
  // a change to one belongs in the other.
  if (net.NBus <= MaxBus && net.NLink <= MaxLink) return width;
  for (int k = 1; k <= net.NLink; ++k) {
    // A longest name of 14 characters gives a field of 15; names of up to 9 leave it at 10. The
    // links are scanned once, before the first row, so that every row gets the same field.
    width = std::max(width, static_cast<int>(net.LinkName[k].size()) + 1);
  }
  return width;
}

template <typename Net>
void LinkFlows(const Net& net, ReportTarget& out, int numberWidth) {
  Line(out, "   LINKS                        FLOWS                        ");
  Line(out, "      i  j           Pij(Ws)   Qij(VARs)  Pji(Ws)   Qji(VARs)    MVA");
  const int nameWidth = FlowNameWidth(net);
  for (int k = 1; k <= net.NLink; ++k) {
    std::string text = " ";
    text.append(IntegerForm(k, numberWidth));
    // Nothing is written between the three numbers: the blanks that part them come from the
    // padding of their own fields, which is why numberWidth has to exceed the digits of the widest
    // number.
    text.append(IntegerForm(net.LinkFrom[k], numberWidth));
    text.append(IntegerForm(net.LinkTo[k], numberWidth));
    text.append(StringForm(net.LinkName[k], nameWidth));
    out.Write(text);
    const LinkFlowRecord& flow = net.LinkFlow[k];
    RowValue(out, flow.Sij.re);
    RowValue(out, flow.Sij.im);
    RowValue(out, flow.Sji.re);
    RowValue(out, flow.Sji.im);
    RowValue(out, LinkMva(flow));
    out.LineEnd();
  }
}

}  // namespace

void ScreenReport::Write(std::string_view text) { console_.Write(text); }

void ScreenReport::LineEnd() { console_.WriteLn(); }

// The qualified name reaches the free function; plain WaitForKey would find this member, which
// takes no argument.
void ScreenReport::WaitForKey() { tevo::WaitForKey(console_); }

void ScreenReport::ScreenBell() {
  console_.Bell();
  console_.WriteLn();
}

void ReportText::ScreenBell() {
  console_.Bell();
  console_.WriteLn();
}



std::string NormText(double norm) {
  const std::string text = ExponentForm(norm, NormWidth);
  // ExponentForm always writes digits or a name such as NaN, so a nonblank is found and substr
  // gets a valid position. A norm of 0.00012 gives "1.2000000000E-04", without the blank kept for
  // the sign.
  return text.substr(text.find_first_not_of(' '));
}

void WriteValue(ReportTarget& out, double x, int w) { out.Write(ValueText(x, w)); }

int NumberWidth(int nBus, int nLink) {
  constexpr int FixedWidth = 3;
  if (nBus <= MaxBus && nLink <= MaxLink) return FixedWidth;
  // Beyond the fixed limits, 1200 buses and 1500 links have a widest number of 4 digits and so get
  // fields of 5. The larger count decides for both, as link and bus numbers share the rows of the
  // flows.
  const int widest = static_cast<int>(IntegerForm(std::max(nBus, nLink), 0).size());
  return std::max(FixedWidth, widest + 1);
}

namespace {

template <typename Net>
void WriteReportOf(const Net& net, ReportTarget& out, bool review, std::string_view InputName,
                   const DateTime& now) {
  // Computed once for the whole report, so that the numbers are equally wide in all three tables.
  const int numberWidth = NumberWidth(net.NBus, net.NLink);
  Heading(net, out, InputName, now);
  InputLinks(net, out, numberWidth);
  // In a review the first pause stands where the convergence lines would be; the other two follow
  // the bus results and the link flows. A ReportText does nothing on a pause.
  if (review) {
    out.WaitForKey();
  } else {
    Convergence(net, out);
  }
  BusResults(net, out, numberWidth);
  if (review) out.WaitForKey();
  out.LineEnd();
  LinkFlows(net, out, numberWidth);
  out.LineEnd();
  if (review) out.WaitForKey();
}

}  // namespace

// The templates are local to this source, so these two overloads are the way in; another kind of
// network would need an overload of its own.
void WriteReport(const Network& net, ReportTarget& out, bool review, std::string_view InputName,
                 const DateTime& now) {
  WriteReportOf(net, out, review, InputName, now);
}

void WriteReport(const LargeNetwork& net, ReportTarget& out, bool review,
                 std::string_view InputName, const DateTime& now) {
  WriteReportOf(net, out, review, InputName, now);
}

}  // namespace tevo
