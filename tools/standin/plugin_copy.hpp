#pragma once

// A copy of the plug-in library in a plug-in folder, as a real install has it: the tests that
// need a folder of their own around the library and the simulator's run folder both make one.

#include <filesystem>

namespace ravelhatch::standin {

// Copies `library` into `folder` as ravelhatch.dll (ravelhatch.so natively) and returns the
// copy's path. Throws std::runtime_error, with the reason, when the copy cannot be made.
[[nodiscard]] std::filesystem::path copy_plugin_into(const std::filesystem::path& folder,
                                                     const std::filesystem::path& library);

}  // namespace ravelhatch::standin
