/*
 * Builds the tests' inputs from two roots set by the build, TEVO_EXAMPLES and TEVO_TEST_DATA. The
 * sample lives outside the cases folder, so both ReferenceCases and ReferenceInput treat it apart,
 * while its solution is looked up beside the others. Files are read anew at each call and nothing
 * is cached.
 */
#include "support/fixtures.h"

#include <algorithm>

#include "support/run_tevo.h"
#include "support/sample_edits.h"

namespace tevo::testing {

namespace fs = std::filesystem;

fs::path SampleFile() { return fs::path(TEVO_EXAMPLES) / "SAMPLE.PRN"; }

std::string SampleText() { return ReadFile(SampleFile()); }

std::string InputFixture(const std::string& name) {
  // Edits are searched first, so an edit hides a file of the same name.
  for (const SampleEdit& edit : SampleEdits()) {
    if (edit.name == name) return EditedSample(SampleText(), edit);
  }
  return ReadFile(fs::path(TEVO_TEST_DATA) / "input" / (name + ".PRN"));
}

std::vector<fs::path> CaseFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // The extension is matched with its case, so "x.prn" is left out.
    if (entry.is_regular_file() && entry.path().extension() == ".PRN") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<ReferenceCase> ReferenceCases() {
  const fs::path cases = fs::path(TEVO_TEST_DATA) / "cases";
  std::vector<fs::path> inputs = CaseFiles(cases);
  inputs.push_back(SampleFile());
  std::vector<ReferenceCase> list;
  for (const auto& input : inputs) {
    const std::string name = input.stem().string();
    list.push_back({name, input, cases / (name + ".json")});
  }
  // The sample was appended after the sorted files, so the list is sorted again to put it in its
  // place.
  std::sort(list.begin(), list.end(),
            [](const ReferenceCase& a, const ReferenceCase& b) { return a.name < b.name; });
  return list;
}

fs::path ReferenceInput(const std::string& name) {
  return name == SampleFile().stem() ? SampleFile() : fs::path(TEVO_TEST_DATA) / "cases" / (name + ".PRN");
}

RunStamp TestStamp() { return RunStamp{DateTime{1994, 3, 7, 9, 5, 2}, "0123456789abcdef"}; }

}  // namespace tevo::testing
