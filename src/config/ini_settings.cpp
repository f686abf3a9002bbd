#include "config/ini_settings.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "config/ini_text.hpp"
#include "config/ini_values.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::config {
namespace {

using host::cat;
using Warnings = std::vector<std::string>;

// The larger of the value and the lower limit, then the smaller of that and the upper limit.
template <typename Value>
Value limited(Value value, Limits<Value> limits) {
  const Value at_least_lower = limits.lower < value ? value : limits.lower;
  return at_least_lower < limits.upper ? at_least_lower : limits.upper;
}

void store_boolean(bool& field, std::string_view value) {
  if (const std::optional<bool> parsed = parse_boolean(value)) field = *parsed;
}

void store_real(float& field, std::string_view value, Limits<float> limits) {
  if (const std::optional<float> parsed = parse_real32(value)) field = limited(*parsed, limits);
}

void store_real(double& field, std::string_view value, Limits<double> limits) {
  if (const std::optional<double> parsed = parse_real64(value)) field = limited(*parsed, limits);
}

void apply_enabled(Settings& s, std::string_view value, Warnings&) {
  store_boolean(s.enabled, value);
}

void apply_probe(Settings& s, std::string_view value, Warnings&) { store_boolean(s.probe, value); }

void apply_models(Settings& s, std::string_view value, Warnings& warnings) {
  std::vector<std::uint64_t> collected;
  for (std::string_view token : split_model_tokens(value)) {
    if (const std::optional<std::uint64_t> hash = parse_model_hash(token)) {
      collected.push_back(*hash);
    } else {
      warnings.push_back(cat("ignoring bad model hash '", token, "'"));
    }
  }
  // A set of the hashes kept so far, so that a line of thousands of hashes costs no search per
  // hash through the list; the list keeps its order.
  std::unordered_set<std::uint64_t> kept(s.models.begin(), s.models.end());
  kept.reserve(s.models.size() + collected.size());
  for (std::uint64_t hash : collected) {
    if (kept.insert(hash).second) s.models.push_back(hash);
  }
}

void apply_radius(Settings& s, std::string_view value, Warnings&) {
  store_real(s.radius, value, radius_limits);
}

void apply_max_doors(Settings& s, std::string_view value, Warnings&) {
  if (const std::optional<std::uint64_t> parsed = parse_unsigned(value)) {
    s.max_doors = limited(*parsed, max_doors_limits);
  }
}

void apply_interval_ms(Settings& s, std::string_view value, Warnings&) {
  if (const std::optional<double> parsed = parse_real64(value)) {
    s.interval_s = limited(*parsed, interval_ms_limits) / 1000.0;
  }
}

void apply_start_delay_s(Settings& s, std::string_view value, Warnings&) {
  store_real(s.start_delay_s, value, start_delay_s_limits);
}

void apply_retry_secs(Settings& s, std::string_view value, Warnings&) {
  store_real(s.retry_secs, value, retry_secs_limits);
}

void apply_open_threshold(Settings& s, std::string_view value, Warnings&) {
  store_real(s.open_threshold, value, open_threshold_limits);
}

void apply_full_open(Settings& s, std::string_view value, Warnings&) {
  store_real(s.full_open, value, full_open_limits);
}

void apply_force_flag(Settings& s, std::string_view value, Warnings&) {
  if (const std::optional<bool> parsed = parse_boolean(value)) s.force_flag = *parsed ? 1 : 0;
}

void apply_require_hinged(Settings& s, std::string_view value, Warnings&) {
  store_boolean(s.require_hinged, value);
}

struct Key {
  std::string_view name;
  void (*apply)(Settings&, std::string_view value, Warnings&);
};

// The twelve keys of the file.
constexpr Key keys[] = {
    {"enabled", &apply_enabled},
    {"probe", &apply_probe},
    {"models", &apply_models},
    {"radius", &apply_radius},
    {"max_doors", &apply_max_doors},
    {"interval_ms", &apply_interval_ms},
    {"start_delay_s", &apply_start_delay_s},
    {"retry_secs", &apply_retry_secs},
    {"open_threshold", &apply_open_threshold},
    {"full_open", &apply_full_open},
    {"force_flag", &apply_force_flag},
    {"require_hinged", &apply_require_hinged},
};
static_assert(std::size(keys) == 12);

const Key* find_key(std::string_view name) {
  for (const Key& key : keys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> apply_ini_text(Settings& settings, std::string_view text) {
  Warnings warnings;
  for (std::string_view line : split_lines(text)) {
    const std::optional<KeyLine> key_line = read_key_line(line);
    if (!key_line) continue;
    if (const Key* key = find_key(key_line->key)) {
      key->apply(settings, key_line->value, warnings);
    } else {
      warnings.push_back(cat("unknown ini key '", key_line->key, "'"));
    }
  }
  return warnings;
}

}  // namespace ravelhatch::config
