#include "config/settings_watch.hpp"

#include <string_view>
#include <utility>

#include "config/ini_settings.hpp"
#include "host/log.hpp"

namespace ravelhatch::config {
namespace {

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
      place.unread = !outcomes[i].file && outcomes[i].reason == Refusal::unreadable;
    }
    watch.places.push_back(std::move(place));
  }
  if (file_read) watch.in_use = outcomes.size() - 1;
  watch.warnings = std::move(warnings);
  return watch;
}

using Stamps = std::vector<std::optional<platform::FileStamp>>;

// What a reload that keeps the settings in force says of the file.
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
      judgement.outcomes.push_back({place.path, std::nullopt, Refusal::not_found, now[i]});
      continue;
    }
    CandidateOutcome outcome = examine_candidate(place.path, files);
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
    const Refusal reason = outcome.reason;
    judgement.outcomes.push_back(std::move(outcome));
    if (reason == Refusal::not_found && !in_use) continue;
    judgement.refusal = reason == Refusal::not_found ? Refusal::gone : reason;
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
