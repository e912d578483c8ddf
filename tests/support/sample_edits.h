// Inputs that are the sample case with one edit, each showing a reader error
// or an accepted oddity on a case that is otherwise right. They are input
// fixtures beside the files of tests/data/input and are named as those are
// (the name without .PRN). The table keeps the edit, not a copy of the
// sample, so the sample has one home (examples/SAMPLE.PRN).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tevo::testing {

struct SampleEdit {
  std::string_view name;  // the input's name, without .PRN
  int line;               // the first line replaced, from 1; one past the last adds lines
  int count;              // how many lines are replaced; 0 inserts
  std::string_view text;  // what stands in their place, line ends included
};

const std::vector<SampleEdit>& SampleEdits();

// The sample with the edit made; throws std::out_of_range when the edit's
// lines are not all in it.
std::string EditedSample(std::string_view sample, const SampleEdit& edit);

}  // namespace tevo::testing
