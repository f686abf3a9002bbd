#include "check_command.hpp"

#include <sstream>
#include <string_view>

#include "build_check.hpp"
#include "byte_source.hpp"
#include "function_search.hpp"
#include "host/log_format.hpp"
#include "ini_check.hpp"
#include "pe_file.hpp"
#include "text/line_wrap.hpp"

namespace ravelhatch::check {
namespace {

using host::cat;

// Laid out for 80 columns by itself, so that no line of it needs breaking there.
constexpr std::string_view usage =
    "usage:\n"
    "  ravelhatch-check GAME.exe         does the plug-in support this game build?\n"
    "  ravelhatch-check --find GAME.exe  where in the file are the game functions?\n"
    "  ravelhatch-check --ini PATH       what does the plug-in make of this\n"
    "                                    ravelhatch.ini (or of the one it finds\n"
    "                                    for a plug-in folder)?\n"
    "exit status: 0 supported (--ini: a file was read), 1 not supported (--ini: none\n"
    "qualifies, defaults apply), 2 the file cannot be read or is not a 64-bit PE\n"
    "image\n";

// A bad command line shares its status with a file that cannot be read.
int usage_error(std::ostream& out, std::string_view problem) {
  out << "ravelhatch-check: " << problem << "\n" << usage;
  return status_unreadable;
}

int check_game_file(const std::string& path, bool find, std::ostream& out, game::KnownBuilds builds,
                    std::size_t columns) {
  out << "game file: " << path << "\n";
  const vocab::Result<FileSource> opened = open_file_source(path);
  if (!opened) {
    out << "cannot read the file: " << opened.error() << "\n";
    return status_unreadable;
  }
  // `source` and `file` refer into the Results above, which must stay alive until the report is
  // written.
  const FileSource& source = opened.value();
  const vocab::Result<PeFile> read = read_pe_file(source);
  if (!read) {
    out << "not a 64-bit PE image: " << read.error() << "\n";  // the error carries no prefix
    return status_unreadable;
  }
  const PeFile& file = read.value();
  out << "size: " << file.file_size << " bytes\n\n";
  const BuildCheck check = check_build(file, source, builds);
  // --find adds its search report ahead of the usual one; the build check alone still decides the
  // status.
  if (find) {
    out << search_report(file, find_functions(file, source), columns) << "\n";
  }
  out << build_report(file, check, columns);
  return check.binds ? status_ok : status_not_supported;
}

int check_settings(const std::string& path, std::ostream& out, std::size_t columns) {
  const IniCheck check = check_ini(path);
  out << ini_report(check, columns);
  return check.plugin_reads() ? status_ok : status_not_supported;
}

int run_check_into(const std::vector<std::string>& arguments, std::ostream& out,
                   game::KnownBuilds builds, std::size_t columns) {
  if (arguments.empty()) return usage_error(out, "no file named");
  const std::string& first = arguments[0];
  if (first == "--help" || first == "-h" || first == "-?" || first == "/?") {
    if (arguments.size() == 1) {
      out << usage;
      return status_ok;
    }
    return usage_error(out, cat("unexpected argument '", arguments[1], "' after ", first));
  }
  const bool find = first == "--find";
  const bool ini = first == "--ini";
  // Only the first argument is tested for a dash, so a path that starts with one is accepted after
  // --find or --ini.
  if (!find && !ini && first.starts_with("-")) {
    return usage_error(out, cat("unknown option '", first, "'"));
  }
  // For "--find GAME.exe" the path is at 1. For "GAME.exe --find" it is at 0, and the second
  // argument is then refused as unexpected.
  const std::size_t file_at = find || ini ? 1 : 0;
  // Arguments are not empty here, so this can only be true after --find or --ini, and two messages
  // are enough.
  if (arguments.size() <= file_at) {
    return usage_error(out, find ? "--find needs the game file to search"
                                 : "--ini needs a settings file or a plug-in folder");
  }
  if (arguments.size() > file_at + 1) {
    return usage_error(out, cat("unexpected argument '", arguments[file_at + 1], "' after ",
                                arguments[file_at], " (one file at a time, options first)"));
  }
  const std::string& path = arguments[file_at];
  return ini ? check_settings(path, out, columns)
             : check_game_file(path, find, out, builds, columns);
}

}  // namespace

int run_check(const std::vector<std::string>& arguments, std::ostream& out,
              game::KnownBuilds builds, std::size_t columns) {
  // Tables fit by themselves; sentences and the paths in them are broken here.
  std::ostringstream text;
  const int status = run_check_into(arguments, text, builds, columns);
  out << text::wrapped_prose(text.str(), columns);
  return status;
}

}  // namespace ravelhatch::check
