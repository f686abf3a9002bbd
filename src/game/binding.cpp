#include "game/binding.hpp"

#include <string>

#include "game/build_header.hpp"
#include "game/build_identity.hpp"
#include "game/function_verification.hpp"
#include "host/log.hpp"
#include "host/log_format.hpp"

namespace ravelhatch::game {
namespace {

std::string not_the_expected_build(std::uint64_t base) {
  return host::cat("module at ", host::hex(base), " is not the expected build (need SizeOfImage ",
                   host::decimal(supported_build.size_of_image), " and TimeDateStamp ",
                   host::hex(supported_build.time_date_stamp), ")");
}

std::optional<GameBinding> stay_inactive(const std::string& reason) {
  host::log_error(host::cat(reason, "; plugin stays inactive"));
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> locate_game_image(const TargetImageQuery& ask_host,
                                               const MemoryReader& reader,
                                               const RegionQuery& regions) {
  if (ask_host) {
    if (const std::optional<host::TargetImageAnswer> answer = ask_host()) {
      if (answer->status == 0 && answer->image_base != 0) return answer->image_base;
      host::log_warn(host::cat("host target_image returned status ", host::decimal(answer->status),
                               "; scanning for the image"));
    }
  }
  return scan_for_game_image(reader, regions);
}

std::optional<GameBinding> bind_game_image(const TargetImageQuery& ask_host,
                                           const MemoryReader& reader, const RegionQuery& regions) {
  const std::optional<std::uint64_t> base = locate_game_image(ask_host, reader, regions);
  if (!base.has_value()) return stay_inactive("game image not found");
  if (!check_build_header(*base, reader)) return stay_inactive(not_the_expected_build(*base));
  FunctionVerification verification = verify_game_functions(*base, reader);
  if (!verification.functions.has_value()) return stay_inactive(verification.failure);
  host::log_info(host::cat("verified game build; image base ", host::hex(*base), "; ready"));
  return GameBinding{*base, *verification.functions};
}

}  // namespace ravelhatch::game
