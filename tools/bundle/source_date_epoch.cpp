/*
 * Reads SOURCE_DATE_EPOCH from the environment and turns it into seconds. Only plain decimal
 * digits up to kLatestSourceDateEpoch are accepted. When the variable is unset,
 * readSourceDateEpoch leaves time as the caller set it and succeeds.
 */
#include "source_date_epoch.h"

#include "platform/process.h"

namespace kvx::bundle {

std::optional<int64_t> sourceDateEpochFrom(const std::string& value) {
  // The ten-digit cap keeps std::stoll from overflowing or throwing. For example, "9999999999"
  // parses, then fails the limit check and is refused.
  bool digits = !value.empty() && value.size() <= 10 && value.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) return std::nullopt;
  int64_t time = std::stoll(value);
  if (time > kLatestSourceDateEpoch) return std::nullopt;
  return time;
}

bool readSourceDateEpoch(std::optional<int64_t>& time, std::string* error) {
  std::optional<std::string> value = platform::getEnv("SOURCE_DATE_EPOCH");
  if (!value) return true;
  time = sourceDateEpochFrom(*value);
  if (!time) {
    *error = "SOURCE_DATE_EPOCH \"" + *value + "\": a whole number of seconds since 1970 up to " +
             std::to_string(kLatestSourceDateEpoch) + " (2038-01-19), the latest time every format made here can hold";
    return false;
  }
  return true;
}

}  // namespace kvx::bundle
