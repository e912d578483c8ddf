/*
 * Times a run stage by stage on a steady clock: each stage's line is formatted as it ends, and the
 * total is worked out when the lines are asked for.
 */
#include "driver/stage_timings.h"

#include <cstdio>

namespace tevo {

namespace {

std::string StageLine(const std::string& stage, std::chrono::steady_clock::duration elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", ms);
  return "timing: " + stage + " " + text + " ms";
}

}  // namespace

void StageTimings::EndStage(const std::string& stage) {
  const Clock::time_point now = Clock::now();
  stages_.push_back(StageLine(stage, now - last_));
  last_ = now;
}

std::vector<std::string> StageTimings::Lines() const {
  std::vector<std::string> lines = stages_;
  // Read afresh, so time since the last EndStage counts here too.
  lines.push_back(StageLine("total", Clock::now() - start_));
  lines.insert(lines.end(), counts_.begin(), counts_.end());
  return lines;
}

}  // namespace tevo
