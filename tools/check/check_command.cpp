#include "check_command.hpp"

#include <string_view>
#include <variant>

#include "build_check.hpp"
#include "byte_source.hpp"
#include "function_search.hpp"
#include "ini_check.hpp"
#include "pe_file.hpp"

namespace ravelhatch::check {
namespace {

constexpr std::string_view usage =
    "usage:\n"
    "  ravelhatch-check GAME.exe          does the plug-in support this build of the game?\n"
    "  ravelhatch-check --find GAME.exe   where do the game functions lie in this file?\n"
    "  ravelhatch-check --ini PATH        what does the plug-in make of this ravelhatch.ini\n"
    "                                     (or of the one it finds for a plug-in folder)?\n"
    "exit status: 0 supported (--ini: a file was read), 1 not supported (--ini: none\n"
    "qualifies, defaults apply), 2 the file cannot be read or is not a 64-bit PE image\n";

int usage_error(std::ostream& out, std::string_view problem) {
  out << "ravelhatch-check: " << problem << "\n" << usage;
  return status_unreadable;
}

int check_game_file(const std::string& path, bool find, std::ostream& out) {
  out << "game file: " << path << "\n";
  auto opened = open_file_source(path);
  if (const std::string* problem = std::get_if<std::string>(&opened)) {
    out << "cannot read the file: " << *problem << "\n";
    return status_unreadable;
  }
  const FileSource& source = std::get<FileSource>(opened);
  auto read = read_pe_file(source);
  if (const std::string* problem = std::get_if<std::string>(&read)) {
    out << "not a 64-bit PE image: " << *problem << "\n";
    return status_unreadable;
  }
  const PeFile& file = std::get<PeFile>(read);
  out << "size: " << file.file_size << " bytes\n\n";
  const BuildCheck check = check_build(file, source);
  if (find) {
    out << search_report(file, find_functions(file, source)) << "\n";
  }
  out << build_report(file, check);
  return check.binds ? status_ok : status_not_supported;
}

int check_settings(const std::string& path, std::ostream& out) {
  const IniCheck check = check_ini(path);
  out << ini_report(check);
  return check.file_read ? status_ok : status_not_supported;
}

}  // namespace

int run_check(const std::vector<std::string>& arguments, std::ostream& out) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << usage;
    return status_ok;
  }
  if (arguments.size() == 1 && !arguments[0].starts_with("--")) {
    return check_game_file(arguments[0], false, out);
  }
  if (arguments.size() == 2 && arguments[0] == "--find") {
    return check_game_file(arguments[1], true, out);
  }
  if (arguments.size() == 2 && arguments[0] == "--ini") return check_settings(arguments[1], out);
  if (arguments.empty()) return usage_error(out, "no file named");
  return usage_error(out, "unexpected arguments");
}

}  // namespace ravelhatch::check
