// --timings: the wall-clock time of each stage of a run, and the counts that
// explain them, as lines "timing: STAGE N ms" for standard error.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tevo {

class StageTimings {
 public:
  StageTimings() : start_(Clock::now()), last_(start_) {}

  // The stage that ends now began where the last one ended.
  void EndStage(const std::string& stage);
  // A line of counts, shown after the stages.
  void Count(const std::string& text) { counts_.push_back("timing: " + text); }
  // The stages, a total since construction, then the counts.
  std::vector<std::string> Lines() const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
  Clock::time_point last_;
  std::vector<std::string> stages_;
  std::vector<std::string> counts_;
};

}  // namespace tevo
