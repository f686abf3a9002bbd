/*
 * Copies a library file into a folder under a fixed name with the platform's suffix. copy_file
 * gets no overwrite option, so a file of that name already in the folder makes the call throw.
 */
#include "standin/plugin_copy.hpp"

#include <stdexcept>
#include <string>
#include <system_error>

#include "standin/host_os.hpp"
#include "standin/temp_folder.hpp"

namespace ravelhatch::standin {

std::filesystem::path copy_plugin_into(const std::filesystem::path& folder,
                                       const std::filesystem::path& library) {
  std::filesystem::path copy = folder / path_of_utf8(std::string("ravelhatch") + library_suffix());
  std::error_code error;
  if (!std::filesystem::copy_file(library, copy, error)) {
    throw std::runtime_error("cannot copy the plug-in " + utf8_of(library) + ": " +
                             error.message());
  }
  return copy;
}

}  // namespace ravelhatch::standin
