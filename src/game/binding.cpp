#include "game/binding.hpp"

#include "game/build_header.hpp"
#include "game/function_failure.hpp"
#include "game/function_verification.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::game {
namespace {

// Names the first known build: with the one build the shipped plug-in knows, that build.
void log_not_the_expected_build(std::uint64_t base, KnownBuilds builds) {
  // Needs at least one build in the list, as front() does.
  const BuildIdentity& needed = builds.front()->identity;
  host::log<host::MessageId::not_the_expected_build>(
      host::hex(base), host::decimal(needed.size_of_image), host::hex(needed.time_date_stamp));
}

// The host's base when it names one; none otherwise, after the warn line when it was asked.
std::optional<std::uint64_t> base_from_host(const TargetImageQuery& ask_host) {
  // Calling an empty std::function throws, so a missing query counts as no answer.
  if (!ask_host) return std::nullopt;
  const std::optional<host::TargetImageAnswer> answer = ask_host();
  if (!answer.has_value()) return std::nullopt;
  // Status 0 with base 0 names no image either: it is logged as status 0 and the scan takes over.
  if (answer->status == 0 && answer->image_base != 0) return answer->image_base;
  host::log<host::MessageId::target_image_status>(host::decimal(answer->status));
  return std::nullopt;
}

// Verifies the functions of `build`, whose header the image at `base` has.
BindingStep bind_build(std::uint64_t base, const GameBuild& build, GameMemory memory) {
  FunctionVerification verification = verify_game_functions(base, memory, build);
  if (!verification.has_value()) {
    host::log(failure_line(verification.error()));
    return {BindingStep::Outcome::inactive, std::nullopt};
  }
  host::log<host::MessageId::verified_game_build>(host::hex(base));
  return {BindingStep::Outcome::bound, GameBinding{verification.value()}};
}

// The module the host named, which may be of no known build.
BindingStep bind_named_module(std::uint64_t base, GameMemory memory, KnownBuilds builds) {
  const GameBuild* build = matching_build(base, builds, memory.reader);
  if (build == nullptr) {
    log_not_the_expected_build(base, builds);
    return {BindingStep::Outcome::inactive, std::nullopt};
  }
  return bind_build(base, *build, memory);
}

}  // namespace

BindingStep continue_binding(BindingSearch& search, const TargetImageQuery& ask_host,
                             const platform::MonotonicClock& clock, GameMemory memory,
                             KnownBuilds builds) {
  if (!search.host_asked) {
    search.host_asked = true;
    if (const std::optional<std::uint64_t> base = base_from_host(ask_host)) {
      return bind_named_module(*base, memory, builds);
    }
  }
  const ImageScanStep step =
      continue_image_scan(search.cursor, clock, image_scan_step_budget, memory, builds);
  switch (step.outcome) {
    case ImageScanStep::Outcome::found:
      return bind_build(step.image_base, *step.build, memory);
    case ImageScanStep::Outcome::paused:
      return {BindingStep::Outcome::searching, std::nullopt};
    case ImageScanStep::Outcome::not_found:
      break;
  }
  host::log<host::MessageId::game_image_not_found>();
  return {BindingStep::Outcome::inactive, std::nullopt};
}

}  // namespace ravelhatch::game
