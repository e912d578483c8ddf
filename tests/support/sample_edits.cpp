#include "support/sample_edits.h"

#include <cstddef>
#include <stdexcept>

namespace tevo::testing {

const std::vector<SampleEdit>& SampleEdits() {
  static const std::vector<SampleEdit> edits = {
    // A no-break space, a DEL and 50 digits after P of bus 3.
    {"control_bytes", 7, 1,
     "G Bus_3          0.6\xc2\xa0\x7f"
     "99999999999999999999999999999999999999999999999999   1.0733\r\n"},
    // An end-of-file mark, then text the reader must not see.
    {"ctrl_z", 22, 0, "\x1aNBUS 1,05 junk\r\n"},
    {"decimal_comma", 4, 1, "1            1,05   0\r\n"},
    {"exponent_64", 4, 1, "1            1E64   0\r\n"},
    {"first_row", 1, 1, "BUS            6 N\r\n"},
    {"huge_count", 1, 1, "NBUS        1E10 N\r\n"},
    {"link_from", 12, 1, "Link_2         70000       4    0.05     0.2    0.02\r\n"},
    {"link_to", 12, 1, "Link_2             1       0    0.05     0.2    0.02\r\n"},
    {"lone_sign", 8, 1, "L Bus_4         -    -0.7\r\n"},
    {"long_keyword", 1, 1, "NBUSES         6 N\r\n"},
    {"lower_case_keyword", 1, 1, "nbus           6 y\r\n"},
    // Bus 4's row left out.
    {"missing_bus_row", 8, 1, ""},
    {"negative_links", 2, 1, "NLINK         -1\r\n"},
    {"no_bus", 1, 1, "NBUS           0 N\r\n"},
    // The last line without its line end.
    {"no_final_line_end", 21, 1, "Link_11            5       6     0.1     0.3    0.03"},
    {"no_review_word", 1, 1, "NBUS           6\r\n"},
    {"second_row", 2, 1, "LINKS         11\r\n"},
    // A section number and a bad number after the last link.
    {"section_number", 22, 0, "1\r\n1,5 x\r\n"},
    {"self_link", 12, 1, "Link_2             4       4    0.05     0.2    0.02\r\n"},
    {"swing_bus", 4, 1, "7            1.05   0\r\n"},
    // A tab between NBUS and its number.
    {"tab_in_row", 1, 1, "NBUS\t6 N\r\n"},
    {"too_many_buses", 1, 1, "NBUS          51 N\r\n"},
    {"too_many_links", 2, 1, "NLINK        201\r\n"},
    {"zero_impedance", 12, 1, "Link_2             1       4       0       0    0.02\r\n"},
  };
  return edits;
}

std::string EditedSample(std::string_view sample, const SampleEdit& edit) {
  // The offsets at which lines 1, 2, ... start, and the end of the text.
  std::vector<std::size_t> starts{0};
  for (std::size_t at = sample.find('\n'); at != std::string_view::npos;
       at = sample.find('\n', at + 1)) {
    starts.push_back(at + 1);
  }
  if (starts.back() != sample.size()) starts.push_back(sample.size());
  const auto first = static_cast<std::size_t>(edit.line - 1);
  const std::size_t last = first + static_cast<std::size_t>(edit.count);
  if (edit.line < 1 || edit.count < 0 || last >= starts.size()) {
    throw std::out_of_range("the edit " + std::string(edit.name) + " reaches past the sample");
  }
  std::string text(sample.substr(0, starts[first]));
  text += edit.text;
  text += sample.substr(starts[last]);
  return text;
}

}  // namespace tevo::testing
