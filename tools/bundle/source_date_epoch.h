// SOURCE_DATE_EPOCH, the reproducible-builds convention: when it is set, the
// same inputs must give the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvx::bundle {

// The latest time every format holds: an rpm's times are signed 32-bit
// numbers, and a tree and a .deb follow the same rule, so that one value
// is good for every type.
constexpr int64_t kLatestSourceDateEpoch = 2147483647;

// The value as seconds since 1970: decimal digits only, up to the latest
// time above; nullopt for anything else ("", "-1", "1e9", " 5").
std::optional<int64_t> sourceDateEpochFrom(const std::string& value);

// Whole seconds since 1970, or nullopt when it is not set. A value that is no
// such number is refused (false, one line in *error) rather than silently
// giving output that differs from run to run.
bool readSourceDateEpoch(std::optional<int64_t>& time, std::string* error);

}  // namespace kvx::bundle
