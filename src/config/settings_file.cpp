#include "config/settings_file.hpp"

#include <utility>

#include "config/ini_settings.hpp"
#include "host/log.hpp"
#include "platform/platform.hpp"
#include "platform/unicode.hpp"

namespace ravelhatch::config {

std::optional<std::string> plugin_directory() {
  const std::optional<std::string> library = platform::own_module_path();
  if (!library) return std::nullopt;
  return platform::parent_path(*library, platform::native_path_style());
}

std::vector<std::string> candidate_paths(const std::optional<std::string>& directory,
                                         platform::PathStyle style) {
  std::vector<std::string> candidates;
  if (!directory) return candidates;
  candidates.push_back(platform::joined_path(*directory, settings_file_name, style));
  if (const std::optional<std::string> above = platform::parent_path(*directory, style)) {
    candidates.push_back(platform::joined_path(*above, settings_file_name, style));
  }
  return candidates;
}

namespace {

class SystemFiles final : public SettingsFiles {
 public:
  std::optional<platform::FileStamp> stamp(const std::string& path) const override {
    return platform::file_stamp(path);
  }
  std::optional<std::string> read(const std::string& path, std::uint64_t max_bytes) const override {
    return platform::read_file(path, max_bytes);
  }
  bool is_directory(const std::string& path) const override { return platform::is_directory(path); }
};

bool starts_with_utf16_byte_order_mark(std::string_view text) {
  return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
}

// The defaults with the text of `file` applied, and the warnings of its lines in order.
Settings settings_from(const SettingsFile& file, std::vector<host::Line>& warnings) {
  Settings settings = default_settings();
  warnings = apply_ini_text(settings, file.text);
  return settings;
}

void log_warnings(const std::vector<host::Line>& warnings) {
  for (const host::Line& warning : warnings) host::log(warning);
}

// What the watch holds after the settings of `outcomes` were taken: each place tried, with the
// stamp seen just before it was read and whether a file there could not be opened, the last one
// in use when it was read, and its warnings.
SettingsWatch watch_of(const std::vector<CandidateOutcome>& outcomes,
                       const std::vector<std::string>& candidates, bool reload,
                       std::vector<host::Line> warnings) {
  SettingsWatch watch;
  if (!reload) return watch;
  const bool file_read = !outcomes.empty() && outcomes.back().file.has_value();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (file_read && i >= outcomes.size()) break;
    SettingsWatch::Place place{candidates[i], std::nullopt, false};
    if (i < outcomes.size()) {
      place.stamp = outcomes[i].stamp;
      place.unread = !outcomes[i].file && outcomes[i].reason == PassOver::unreadable;
    }
    watch.places.push_back(std::move(place));
  }
  if (file_read) watch.in_use = outcomes.size() - 1;
  watch.warnings = std::move(warnings);
  return watch;
}

}  // namespace

const SettingsFiles& system_files() {
  static const SystemFiles files;
  return files;
}

CandidateOutcome examine_candidate(const std::string& path, const SettingsFiles& files) {
  CandidateOutcome outcome{path, std::nullopt, PassOver::not_found, files.stamp(path)};
  if (!outcome.stamp) return outcome;
  if (outcome.stamp->size > max_settings_file_bytes) {
    outcome.reason = PassOver::too_large;
    return outcome;
  }
  std::optional<std::string> text = files.read(path, max_settings_file_bytes);
  if (!text) {
    // Asked only to name the reason: a directory fails to open or read like any other.
    outcome.reason = files.is_directory(path) ? PassOver::not_a_file : PassOver::unreadable;
    return outcome;
  }
  if (!platform::is_valid_utf8(*text)) {
    outcome.reason =
        starts_with_utf16_byte_order_mark(*text) ? PassOver::utf16 : PassOver::not_utf8;
    return outcome;
  }
  outcome.file = SettingsFile{path, std::move(*text)};
  return outcome;
}

std::vector<CandidateOutcome> examine_candidates(const std::vector<std::string>& candidates,
                                                 const SettingsFiles& files) {
  std::vector<CandidateOutcome> outcomes;
  for (const std::string& candidate : candidates) {
    outcomes.push_back(examine_candidate(candidate, files));
    if (outcomes.back().file) break;
  }
  return outcomes;
}

std::optional<SettingsFile> read_first_candidate(const std::vector<std::string>& candidates) {
  std::vector<CandidateOutcome> outcomes = examine_candidates(candidates);
  if (outcomes.empty() || !outcomes.back().file) return std::nullopt;
  return std::move(outcomes.back().file);
}

LoadedSettings load_settings(const std::vector<std::string>& candidates,
                             const SettingsFiles& files) {
  const std::vector<CandidateOutcome> outcomes = examine_candidates(candidates, files);
  if (outcomes.empty() || !outcomes.back().file) {
    host::log<host::MessageId::ini_not_found>();
    Settings settings = default_settings();
    SettingsWatch watch = watch_of(outcomes, candidates, settings.reload, {});
    return {std::move(settings), std::move(watch)};
  }
  const SettingsFile& file = *outcomes.back().file;
  host::log<host::MessageId::config_file>(file.path);
  std::vector<host::Line> warnings;
  Settings settings = settings_from(file, warnings);
  log_warnings(warnings);
  SettingsWatch watch = watch_of(outcomes, candidates, settings.reload, std::move(warnings));
  return {std::move(settings), std::move(watch)};
}

LoadedSettings load_settings() {
  return load_settings(candidate_paths(plugin_directory(), platform::native_path_style()));
}

namespace {

using Stamps = std::vector<std::optional<platform::FileStamp>>;

// Why a reload keeps the settings in force.
enum class Refusal {
  gone,           // the file in use is no longer there
  not_found,      // no candidate holds a file
  too_large,      // over max_settings_file_bytes
  not_a_file,     // a directory
  unreadable,     // it cannot be opened or read: locked while being saved, or no access
  utf16,          // saved as UTF-16
  not_utf8,       // not valid UTF-8
  empty,          // no bytes: an editor may have cut it short to write it again
  being_written,  // the bytes read are not as many as its attributes said a moment before
};

std::string_view refusal_words(Refusal refusal) {
  switch (refusal) {
    case Refusal::gone:
      return "the file is gone";
    case Refusal::not_found:
      return "no file found";
    case Refusal::too_large:
      return "larger than 65536 bytes";
    case Refusal::not_a_file:
      return "a folder, not a file";
    case Refusal::unreadable:
      return "it cannot be opened or read, perhaps locked while being saved";
    case Refusal::utf16:
      return "saved as UTF-16, not UTF-8";
    case Refusal::not_utf8:
      return "not valid UTF-8";
    case Refusal::empty:
      return "the file is empty, perhaps while being saved";
    case Refusal::being_written:
      return "its size changed while it was read, perhaps while being saved";
  }
  return "";
}

Refusal refusal_of(PassOver reason) {
  switch (reason) {
    case PassOver::not_found:
      return Refusal::not_found;
    case PassOver::too_large:
      return Refusal::too_large;
    case PassOver::not_a_file:
      return Refusal::not_a_file;
    case PassOver::unreadable:
      return Refusal::unreadable;
    case PassOver::utf16:
      return Refusal::utf16;
    case PassOver::not_utf8:
      return Refusal::not_utf8;
  }
  return Refusal::unreadable;
}

// A file in the middle of being saved: it is tried again at every check until it reads whole.
bool may_be_passing(Refusal refusal) {
  return refusal == Refusal::unreadable || refusal == Refusal::empty ||
         refusal == Refusal::being_written;
}

// What a reload takes from the places, tried in order: a file read whole, or why none is taken.
struct Judgement {
  std::vector<CandidateOutcome> outcomes;
  std::optional<Refusal> refusal;
  std::size_t refused_place = 0;
};

Judgement judge_places(const SettingsWatch& watch, const Stamps& now, const SettingsFiles& files) {
  Judgement judgement;
  for (std::size_t i = 0; i < watch.places.size(); ++i) {
    const bool in_use = watch.in_use == i;
    // Before the file in use, no file there, or one passed over before and unchanged since, is
    // passed over again without reading it; one that could not be opened is tried again.
    const SettingsWatch::Place& place = watch.places[i];
    if (!in_use && !place.unread && (!now[i] || now[i] == place.stamp)) {
      judgement.outcomes.push_back(
          {watch.places[i].path, std::nullopt, PassOver::not_found, now[i]});
      continue;
    }
    CandidateOutcome outcome = examine_candidate(watch.places[i].path, files);
    judgement.refused_place = i;
    if (outcome.file) {
      const std::size_t bytes = outcome.file->text.size();
      if (bytes == 0) {
        judgement.refusal = Refusal::empty;
      } else if (!outcome.stamp || outcome.stamp->size != bytes) {
        judgement.refusal = Refusal::being_written;
      }
      judgement.outcomes.push_back(std::move(outcome));
      return judgement;
    }
    const PassOver reason = outcome.reason;
    judgement.outcomes.push_back(std::move(outcome));
    if (reason == PassOver::not_found && !in_use) continue;
    judgement.refusal = reason == PassOver::not_found ? Refusal::gone : refusal_of(reason);
    return judgement;
  }
  // No file anywhere: named by the first place that changed.
  judgement.refusal = Refusal::not_found;
  for (std::size_t i = 0; i < watch.places.size(); ++i) {
    if (now[i] != watch.places[i].stamp) {
      judgement.refused_place = i;
      break;
    }
  }
  return judgement;
}

}  // namespace

std::optional<Settings> reload_settings(SettingsWatch& watch, const Settings& in_force,
                                        const SettingsFiles& files) {
  Stamps now;
  now.reserve(watch.places.size());
  bool changed = false;
  for (const SettingsWatch::Place& place : watch.places) {
    now.push_back(files.stamp(place.path));
    changed = changed || place.unread || now.back() != place.stamp;
  }
  if (!changed) return std::nullopt;

  Judgement judgement = judge_places(watch, now, files);
  if (judgement.refusal) {
    const Refusal refusal = *judgement.refusal;
    if (may_be_passing(refusal)) {
      // The places keep their old stamps, so that the next check tries again.
      if (watch.refused == now) return std::nullopt;
      watch.refused = now;
    } else {
      for (std::size_t i = 0; i < watch.places.size(); ++i) watch.places[i].stamp = now[i];
      watch.refused.clear();
    }
    host::log<host::MessageId::settings_not_reloaded>(watch.places[judgement.refused_place].path,
                                                      refusal_words(refusal));
    return std::nullopt;
  }

  const SettingsFile& file = *judgement.outcomes.back().file;
  std::vector<host::Line> warnings;
  Settings settings = settings_from(file, warnings);
  const bool same_file = watch.in_use && watch.places[*watch.in_use].path == file.path;
  const bool same_warnings = warnings == watch.warnings;
  std::vector<std::string> paths;
  for (const SettingsWatch::Place& place : watch.places) paths.push_back(place.path);
  watch = watch_of(judgement.outcomes, paths, settings.reload, warnings);
  if (settings == in_force) {
    if (same_file && same_warnings) return std::nullopt;
    host::log<host::MessageId::settings_unchanged>(file.path);
    log_warnings(warnings);
    return std::nullopt;
  }
  host::log<host::MessageId::settings_reloaded>(file.path);
  log_warnings(warnings);
  return settings;
}

}  // namespace ravelhatch::config
