/*
 * Writes kvx-bundle's progress lines to stderr. note and Step::done print only when verbose, while
 * tell, warn and notice always print. begin notes a step and returns a Step that holds a reference
 * to this log, so the log must outlive every Step.
 */
#include "step_log.h"

#include <cstdio>

namespace kvx::bundle {

StepLog::Step::Step(const StepLog& log, std::string name)
    : log_(log), name_(std::move(name)), start_(std::chrono::steady_clock::now()) {}

void StepLog::Step::done(const std::string& outcome) {
  if (!log_.verbose_) return;
  // Steady-clock time since the Step was made, so 1530 ms prints as "took 1.53 s". A non-empty
  // outcome follows after a colon.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  (void)fprintf(stderr, "kvx-bundle: %s took %.2f s%s%s\n", name_.c_str(), seconds,
                outcome.empty() ? "" : ": ", outcome.c_str());
}

StepLog::Step StepLog::begin(const std::string& name, const std::string& detail) const {
  note(name + ": " + detail);
  return Step(*this, name);
}

void StepLog::note(const std::string& text) const {
  if (verbose_) (void)fprintf(stderr, "kvx-bundle: %s\n", text.c_str());
}

void StepLog::notice(const std::string& text) const {
  (void)fprintf(stderr, "kvx-bundle: note: %s\n", text.c_str());
}

void StepLog::tell(const std::string& text) const { (void)fprintf(stderr, "kvx-bundle: %s\n", text.c_str()); }

void StepLog::warn(const std::string& text) const { (void)fprintf(stderr, "kvx-bundle: warning: %s\n", text.c_str()); }

}  // namespace kvx::bundle
