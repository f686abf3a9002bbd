/*
 * Puts the status of a path into words, taking the error as a code so that a refusal becomes an
 * answer instead of an exception.
 */
#include "standin/file_problem.hpp"

namespace ravelhatch::standin {

namespace fs = std::filesystem;

bool is_access_denied(const std::error_code& error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

std::optional<std::string> file_problem(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Must come before the existence check: a refused status does not count as existing and would
  // read as "not found".
  if (is_access_denied(error)) return std::string(access_denied_words);
  if (!fs::exists(status)) return std::string("not found");
  if (fs::is_directory(status)) return std::string("it is a folder, not a file");
  if (!fs::is_regular_file(status)) return std::string("it is not a regular file");
  return std::nullopt;
}

}  // namespace ravelhatch::standin
