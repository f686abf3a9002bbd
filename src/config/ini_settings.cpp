/*
 * Applies the text of an ini file to a Settings object line by line and tells the caller what each
 * line did. A table of keys drives it: a row joins a key's name to the function that parses and
 * stores its value, the function that reads the value back and, for numbers, its limits. For each
 * key line, apply_ini_text finds the row, lets it change the settings, then hands the outcome to
 * Reporter, which fills the optional line report. That order matters, because the report reads the
 * setting as it stands after the line. The lookups by key at the end use the same table, so they
 * agree with the parser.
 */
#include "config/ini_settings.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "config/ini_text.hpp"
#include "config/ini_values.hpp"
#include "host/line.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::config {
namespace {

using Warnings = std::vector<host::Line>;

// What one key line did to its setting.
struct Outcome {
  // Starts as unreadable, so a path that stores nothing needs no fate of its own.
  LineFate fate = LineFate::unreadable;
  // The tokens of a models line that did not parse, in line order; other settings leave it empty.
  std::vector<std::string> bad_model_hashes;
};

Outcome applied_if(bool read) { return {read ? LineFate::applied : LineFate::unreadable, {}}; }

// The larger of the value and the lower limit, then the smaller of that and the upper limit.
template <typename Value>
Value limited(Value value, Limits<Value> limits) {
  // The order of the operands matters for NaN: lower < NaN is false, so a NaN becomes the lower
  // limit instead of passing through.
  const Value at_least_lower = limits.lower < value ? value : limits.lower;
  return at_least_lower < limits.upper ? at_least_lower : limits.upper;
}

// Stores the value pulled into its limits, and says whether it had to be pulled.
template <typename Value>
Outcome store_limited(Value& field, Value value, Limits<Value> limits) {
  // Value is deduced from all three arguments, so the field, the parsed number and the limits must
  // share one type. The comparison below finds a pull by the difference: with an upper limit of
  // 64, a value of 100 is stored as 64 and reported as pulled.
  field = limited(value, limits);
  return {field == value ? LineFate::applied : LineFate::pulled_to_limit, {}};
}

// An unreadable value leaves the field as it was, so an earlier line or the default stays in
// force.
Outcome store_boolean(bool& field, std::string_view value) {
  const std::optional<bool> parsed = parse_boolean(value);
  if (parsed) field = *parsed;
  return applied_if(parsed.has_value());
}

// The type of the field picks this overload or the one for double, so a float setting is parsed as
// a float and compared with its limits without a conversion.
Outcome store_real(float& field, std::string_view value, Limits<float> limits) {
  if (const std::optional<float> parsed = parse_real32(value)) {
    return store_limited(field, *parsed, limits);
  }
  return applied_if(false);
}

Outcome store_real(double& field, std::string_view value, Limits<double> limits) {
  if (const std::optional<double> parsed = parse_real64(value)) {
    return store_limited(field, *parsed, limits);
  }
  return applied_if(false);
}

Outcome apply_enabled(Settings& s, std::string_view value, Warnings&) {
  return store_boolean(s.enabled, value);
}

Outcome apply_probe(Settings& s, std::string_view value, Warnings&) {
  return store_boolean(s.probe, value);
}

// Adds to the list and never removes from it, so the hashes already there keep their places at the
// front. A bad token costs only itself: "0x88f8e77793317ce0, 0xnothex" adds the first, warns about
// the second and still counts as applied.
Outcome apply_models(Settings& s, std::string_view value, Warnings& warnings) {
  Outcome outcome;
  std::vector<std::uint64_t> collected;
  for (std::string_view token : split_model_tokens(value)) {
    if (const std::optional<std::uint64_t> hash = parse_model_hash(token)) {
      collected.push_back(*hash);
    } else {
      warnings.push_back(host::line<host::MessageId::bad_model_hash>(token));
      outcome.bad_model_hashes.emplace_back(token);
    }
  }
  // A set of the hashes kept so far, so that a line of thousands of hashes costs no search per
  // hash through the list; the list keeps its order.
  std::unordered_set<std::uint64_t> kept(s.models.begin(), s.models.end());
  kept.reserve(s.models.size() + collected.size());
  for (std::uint64_t hash : collected) {
    // insert reports true only for a hash not seen before, which drops repeats within the line as
    // well as those already in the list.
    if (kept.insert(hash).second) s.models.push_back(hash);
  }
  // Judged by the hashes read, not by those added: a line that only repeats known hashes is
  // applied, not no_model_hash.
  outcome.fate = collected.empty() ? LineFate::no_model_hash : LineFate::applied;
  return outcome;
}

Outcome apply_radius(Settings& s, std::string_view value, Warnings&) {
  return store_real(s.radius, value, radius_limits);
}

Outcome apply_max_doors(Settings& s, std::string_view value, Warnings&) {
  if (const std::optional<std::uint64_t> parsed = parse_unsigned(value)) {
    return store_limited(s.max_doors, *parsed, max_doors_limits);
  }
  return applied_if(false);
}

Outcome apply_interval_ms(Settings& s, std::string_view value, Warnings&) {
  if (const std::optional<double> parsed = parse_real64(value)) {
    // The limits are in milliseconds and the setting is in seconds, so the value is limited before
    // it is divided: 750 is stored as 0.75.
    double milliseconds = 0;
    Outcome outcome = store_limited(milliseconds, *parsed, interval_ms_limits);
    s.interval_s = milliseconds / 1000.0;
    return outcome;
  }
  return applied_if(false);
}

Outcome apply_start_delay_s(Settings& s, std::string_view value, Warnings&) {
  return store_real(s.start_delay_s, value, start_delay_s_limits);
}

Outcome apply_retry_secs(Settings& s, std::string_view value, Warnings&) {
  return store_real(s.retry_secs, value, retry_secs_limits);
}

Outcome apply_open_threshold(Settings& s, std::string_view value, Warnings&) {
  return store_real(s.open_threshold, value, open_threshold_limits);
}

Outcome apply_full_open(Settings& s, std::string_view value, Warnings&) {
  return store_real(s.full_open, value, full_open_limits);
}

Outcome apply_force_flag(Settings& s, std::string_view value, Warnings&) {
  const std::optional<bool> parsed = parse_boolean(value);
  if (parsed) s.force_flag = *parsed ? 1 : 0;
  return applied_if(parsed.has_value());
}

Outcome apply_require_hinged(Settings& s, std::string_view value, Warnings&) {
  return store_boolean(s.require_hinged, value);
}

Outcome apply_reload(Settings& s, std::string_view value, Warnings&) {
  return store_boolean(s.reload, value);
}

// The hashes that a models value names, for the report.
std::vector<std::uint64_t> hashes_named(std::string_view value) {
  // Keeps repeats and hashes that were already in the list, since it shows what the line says and
  // not what it added.
  std::vector<std::uint64_t> hashes;
  for (std::string_view token : split_model_tokens(value)) {
    if (const std::optional<std::uint64_t> hash = parse_model_hash(token)) hashes.push_back(*hash);
  }
  return hashes;
}

// The limits of a number setting, in the file's own terms.
template <const auto& limits>
SettingRange range_of() {
  // The limits are a template argument so that each instance is a plain function without
  // parameters, which a table row can point to.
  return {limits.lower, limits.upper};
}

struct Key {
  std::string_view name;
  // Returns the outcome and adds its own warnings; it must leave the setting alone when the value
  // cannot be read.
  Outcome (*apply)(Settings&, std::string_view value, Warnings&);
  // Gives the value in the file's own terms, the same as the limits: interval_s of 0.75 comes back
  // as 750, and force_flag as a boolean.
  SettingValue (*value_of)(const Settings&);
  // Null for a boolean and for the model list.
  SettingRange (*range)() = nullptr;
};

// The keys of the file. A key added here is read, reported and checked with no other change; what
// else a new setting needs is in docs/development.md, "Adding a setting".
constexpr Key keys[] = {
    {"enabled", &apply_enabled, [](const Settings& s) -> SettingValue { return s.enabled; }},
    {"probe", &apply_probe, [](const Settings& s) -> SettingValue { return s.probe; }},
    {"models", &apply_models, [](const Settings& s) -> SettingValue { return s.models; }},
    {"radius", &apply_radius, [](const Settings& s) -> SettingValue { return s.radius; },
     &range_of<radius_limits>},
    {"max_doors", &apply_max_doors, [](const Settings& s) -> SettingValue { return s.max_doors; },
     &range_of<max_doors_limits>},
    {"interval_ms", &apply_interval_ms,
     [](const Settings& s) -> SettingValue { return s.interval_s * 1000.0; },
     &range_of<interval_ms_limits>},
    {"start_delay_s", &apply_start_delay_s,
     [](const Settings& s) -> SettingValue { return s.start_delay_s; },
     &range_of<start_delay_s_limits>},
    {"retry_secs", &apply_retry_secs,
     [](const Settings& s) -> SettingValue { return s.retry_secs; }, &range_of<retry_secs_limits>},
    {"open_threshold", &apply_open_threshold,
     [](const Settings& s) -> SettingValue { return s.open_threshold; },
     &range_of<open_threshold_limits>},
    {"full_open", &apply_full_open, [](const Settings& s) -> SettingValue { return s.full_open; },
     &range_of<full_open_limits>},
    {"force_flag", &apply_force_flag,
     [](const Settings& s) -> SettingValue { return s.force_flag != 0; }},
    {"require_hinged", &apply_require_hinged,
     [](const Settings& s) -> SettingValue { return s.require_hinged; }},
    {"reload", &apply_reload, [](const Settings& s) -> SettingValue { return s.reload; }},
};
// Built from the table at compile time, so the names cannot drift from it, and with static
// storage, so a span over them stays valid.
constexpr auto key_names = [] {
  std::array<std::string_view, std::size(keys)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = keys[i].name;
  return names;
}();

// The result points into the table itself; Reporter relies on this to turn it into an index.
const Key* find_key(std::string_view name) {
  for (const Key& key : keys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

// Records what became of one line; an applied line replaces the last one applied for its key.
class Reporter {
 public:
  // A null report turns the recording off. Entries are appended, so the vector must start empty
  // for line numbers to match positions in it.
  explicit Reporter(std::vector<LineReport>* report) : report_(report) {}

  // Must be called once for every line, before key_line, which completes the entry added here.
  void line(std::string_view text, LineKind kind) {
    ++number_;
    if (!report_) return;
    LineReport& line = report_->emplace_back();
    line.number = number_;
    line.kind = kind;
    // The value of a key line is filled in by key_line, without the key.
    if (kind == LineKind::key_line) return;
    line.value = std::string(trim_white_space(text));
  }

  void key_line(const KeyLine& key_line, const Key* key, const Settings& settings,
                Outcome outcome) {
    if (!report_) return;
    LineReport& line = report_->back();
    line.key = key_line.key;
    line.value = std::string(key_line.value);
    if (!key) {
      line.fate = LineFate::unknown_key;
      return;
    }
    line.fate = outcome.fate;
    line.bad_model_hashes = std::move(outcome.bad_model_hashes);
    const bool in_force =
        outcome.fate == LineFate::applied || outcome.fate == LineFate::pulled_to_limit;
    // Models lines add up, so a later one never replaces an earlier one, and each reports its own
    // hashes.
    if (key->name == "models") {
      line.in_force = hashes_named(key_line.value);
      return;
    }
    // Set for an unreadable line too, where it shows the value that remains in force from before.
    line.in_force = key->value_of(settings);
    if (!in_force) return;
    const auto slot = static_cast<std::size_t>(key - keys);
    // Positions count from 1, so 0 means that no line has set this key yet.
    if (last_applied_[slot] != 0) {
      LineReport& earlier = (*report_)[last_applied_[slot] - 1];
      earlier.fate = LineFate::replaced;
      earlier.replaced_by = number_;
    }
    last_applied_[slot] = report_->size();
  }

 private:
  std::vector<LineReport>* report_;
  std::size_t number_ = 0;
  // Per key, the position in the report (from 1) of the line whose value is in force.
  std::array<std::size_t, std::size(keys)> last_applied_{};
};

}  // namespace

// Changes the settings in place: keys that the text does not name keep the caller's values, and
// the last valid line of a key wins.
std::vector<host::Line> apply_ini_text(Settings& settings, std::string_view text,
                                       std::vector<LineReport>* report) {
  Warnings warnings;
  Reporter reporter(report);
  for (std::string_view line : split_lines(text)) {
    // The kind is worked out only for a report; without one, the placeholder is ignored.
    reporter.line(line, report ? line_kind(line) : LineKind::blank);
    const std::optional<KeyLine> key_line = read_key_line(line);
    if (!key_line) continue;
    const Key* key = find_key(key_line->key);
    Outcome outcome;
    if (key) {
      outcome = key->apply(settings, key_line->value, warnings);
    } else {
      // The outcome stays at its default here; the reporter sees the null key and sets unknown_key
      // itself.
      warnings.push_back(host::line<host::MessageId::unknown_ini_key>(key_line->key));
    }
    reporter.key_line(*key_line, key, settings, std::move(outcome));
  }
  return warnings;
}

std::span<const std::string_view> setting_keys() { return key_names; }

SettingValue setting_value(const Settings& settings, std::string_view key) {
  const Key* found = find_key(key);
  // An unknown key gives a default-constructed value, which looks like a real one, so the caller
  // should pass a name from setting_keys.
  return found ? found->value_of(settings) : SettingValue{};
}

std::optional<SettingRange> setting_range(std::string_view key) {
  const Key* found = find_key(key);
  // An unknown key and a setting without limits give the same empty answer.
  if (found == nullptr || found->range == nullptr) return std::nullopt;
  return found->range();
}

std::string setting_text(const SettingValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<V, std::uint64_t>) {
          return host::decimal(v);
        } else if constexpr (std::is_same_v<V, std::vector<std::uint64_t>>) {
          std::string text;
          for (std::uint64_t hash : v) {
            if (!text.empty()) text += ',';
            text += host::model_hash(hash);
          }
          return text.empty() ? "(none)" : text;
        } else {
          // Without a precision, to_chars writes the shortest text that reads back as the same
          // number, such as 12.5, which fits easily in 64 characters. It adds no terminating zero,
          // so the end comes from result.ptr.
          char buffer[64];
          const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
          return std::string(buffer, result.ptr);
        }
      },
      value);
}

}  // namespace ravelhatch::config
