#include "function_search.hpp"

#include <algorithm>
#include <functional>

#include "host/log_format.hpp"
#include "text/text_table.hpp"
#include "text/wording.hpp"

namespace ravelhatch::check {

using text::counted;
using text::TextTable;
namespace {

using host::cat;
using host::decimal;
using host::hex;

constexpr std::size_t longest_row = [] {
  std::size_t longest = 0;
  for (const game::GameFunction function : game::game_functions) {
    longest = std::max(longest, game::supported_build.row(function).expected_bytes.size());
  }
  return longest;
}();

using Searcher = std::boyer_moore_horspool_searcher<const std::uint8_t*>;

const std::vector<Searcher>& searchers() {
  static const std::vector<Searcher> all = [] {
    std::vector<Searcher> made;
    made.reserve(game::game_functions.size());
    for (const game::GameFunction function : game::game_functions) {
      const game::GameFunctionRow& row = game::supported_build.row(function);
      made.emplace_back(row.expected_bytes.data(),
                        row.expected_bytes.data() + row.expected_bytes.size());
    }
    return made;
  }();
  return all;
}

std::string places_text(const FunctionPlaces& places) {
  if (places.count == 0) return "none";
  std::string text;
  for (std::uint64_t rva : places.rvas) {
    if (!text.empty()) text += ' ';
    text += hex(rva);
  }
  if (places.count > places.rvas.size()) {
    text += cat(" and ", decimal(places.count - places.rvas.size()), " more");
  }
  return text;
}

// A part of the file searched for one section: [begin, end) lies in the section's data, which
// starts at `data_begin` and ends at `end`.
struct Piece {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // Differs from begin when an earlier section already covers the start of this one's data;
  // holder_of needs the untrimmed start.
  std::uint64_t data_begin = 0;
  const Section* section = nullptr;
};

// The searched sections' file data as pieces that do not overlap, in file order: each byte of
// the file at most once. Notes the sections that overlap, that are cut at the file's end and
// that lie outside it.
std::vector<Piece> disjoint_pieces(const PeFile& file, FunctionSearch& search) {
  std::vector<Piece> ranges;
  for (const Section* section : search.sections) {
    if (section->file_backed_size() == 0) continue;
    if (section->raw_offset >= file.file_size) {
      search.outside_file.push_back(section);
      continue;
    }
    const FileRange data = file_data_of(file, *section);
    if (data.size < section->file_backed_size()) search.cut_at_end.push_back(section);
    ranges.push_back({data.offset, data.offset + data.size, data.offset, section});
  }
  // The sweep below needs ascending starts. A stable sort leaves sections with the same start in
  // table order, so the first of them in the table takes the shared bytes.
  std::ranges::stable_sort(ranges, {}, &Piece::begin);
  std::vector<Piece> pieces;
  std::uint64_t covered = 0;
  for (const Piece& range : ranges) {
    if (range.begin < covered) search.overlapping.push_back(range.section);
    if (range.end <= covered) continue;
    // With data at [1024, 3072) and [2048, 4096) the second piece becomes [3072, 4096) and keeps
    // data_begin 2048. A range wholly inside covered bytes has already been skipped.
    pieces.push_back({std::max(range.begin, covered), range.end, range.begin, range.section});
    covered = range.end;
  }
  return pieces;
}

// A section whose data holds all of [begin, end), from the pieces of one run; none when the
// bytes cross from one section's data into another's. At most as many pieces are looked at
// as the place is long.
const Section* holder_of(std::span<const Piece> run, std::uint64_t begin, std::uint64_t end) {
  // The last piece that starts at or before the place. Stepping back by one needs a place inside
  // the run, which find_functions ensures: the run's first piece then starts no later than the
  // place.
  auto piece = std::ranges::upper_bound(run, begin, {}, &Piece::begin) - 1;
  for (; piece != run.end() && piece->begin < end; ++piece) {
    // data_begin is compared, not begin, so a place across a trimmed edge still finds its section:
    // with the pieces [1024, 3072) and [3072, 4096), the latter's data starting at 2048, the place
    // [3070, 3080) overruns the first section but lies whole in the second.
    if (piece->data_begin <= begin && piece->end >= end) return piece->section;
  }
  return nullptr;
}

// The names of the sections, the first few of them, for a note.
std::string names_of(const std::vector<const Section*>& sections) {
  constexpr std::size_t named = 3;
  std::string text;
  for (std::size_t i = 0; i < sections.size() && i < named; ++i) {
    text += cat(i == 0 ? "" : ", ", sections[i]->name.empty() ? "(no name)" : sections[i]->name);
  }
  if (sections.size() > named) text += cat(" and ", decimal(sections.size() - named), " more");
  return text;
}

// What a maintainer learns of a function whose leading bytes are nowhere in the code: what the
// file holds at its old RVA, and how to find where it went.
std::string not_found_text(const FunctionPlaces& found) {
  const std::string stamp = hex(game::supported_build.identity.time_date_stamp).substr(2);
  const std::string rva = hex(found.row->rva);
  const RowCheck& old = found.at_old_rva;
  std::string text = cat(game::name_of(found.function), " was not found: its ",
                         decimal(found.row->expected_bytes.size()),
                         " leading bytes (its row in src/game/builds/build_", stamp,
                         ".hpp) are nowhere in the code");
  if (old.result == RowResult::ok) {
    return cat(text, ", but its old rva ", rva,
               " holds them unchanged, in a section that is not marked as code, which this search "
               "leaves out; the check below finds them there");
  }
  text += ", so the function changed. ";
  if (old.result == RowResult::differs) {
    text += cat("At its old rva ", rva, " the file holds ", hex_bytes(old.found_bytes),
                ", which differs from its row first at byte ", decimal(old.byte), " (found ",
                hex_bytes(std::span(&old.found, 1)), ", need ", hex_bytes(std::span(&old.need, 1)),
                "). ");
  } else {
    text += cat("Its old rva ", rva,
                " lies outside the file's code: no section of the file holds bytes there. ");
  }
  return cat(text,
             "To find its new place, follow a call of it from code that did not change, or look "
             "near where the other functions moved for an indirect jmp through the slot after "
             "its bytes; then write its rva and bytes into the new build's record "
             "(docs/porting.md says how)");
}

}  // namespace

void find_leading_bytes(std::span<const std::uint8_t> bytes, std::size_t starts_before,
                        const std::function<void(std::size_t, std::size_t)>& found) {
  const std::uint8_t* const begin = bytes.data();
  const std::uint8_t* const end = begin + bytes.size();
  for (std::size_t i = 0; i < searchers().size(); ++i) {
    const Searcher& searcher = searchers()[i];
    for (const std::uint8_t* at = begin; at < end;) {
      const std::uint8_t* match = searcher(at, end).first;
      if (match == end) break;
      const auto offset = static_cast<std::size_t>(match - begin);
      // Matches come in ascending order, so the rest of this row's matches start too late as well.
      // They belong to the next chunk, which would otherwise count them again.
      if (offset >= starts_before) break;
      found(i, offset);
      // Moving on by one byte, not by the pattern's length, also finds places that overlap.
      at = match + 1;
    }
  }
}

FunctionSearch find_functions(const PeFile& file, const ByteSource& source,
                              std::size_t chunk_bytes) {
  FunctionSearch search;
  for (std::size_t i = 0; i < search.functions.size(); ++i) {
    const game::GameFunction function = game::game_functions[i];
    search.functions[i].function = function;
    search.functions[i].row = &game::supported_build.row(function);
  }
  for (const Section& section : file.sections) {
    if (section.is_code()) search.sections.push_back(&section);
  }
  if (search.sections.empty()) {
    search.no_code_sections = true;
    for (const Section& section : file.sections) search.sections.push_back(&section);
  }
  const std::vector<Piece> pieces = disjoint_pieces(file, search);
  // Each chunk is read with the bytes that a place starting near its end needs.
  std::vector<std::uint8_t> buffer(chunk_bytes + longest_row - 1);
  for (std::size_t first = 0; first < pieces.size();) {
    // A run of pieces that follow each other in the file is read as one.
    std::size_t last = first + 1;
    while (last < pieces.size() && pieces[last].begin == pieces[last - 1].end) ++last;
    const std::span<const Piece> run = std::span(pieces).subspan(first, last - first);
    const std::uint64_t end = run.back().end;
    for (std::uint64_t done = run.front().begin; done < end; done += chunk_bytes) {
      const auto starts =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes, end - done));
      const auto length =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - done));
      const std::span<std::uint8_t> bytes = std::span(buffer).first(length);
      if (!source.read_at(done, bytes)) {
        search.read_failed = true;
        return search;
      }
      find_leading_bytes(bytes, starts, [&](std::size_t row, std::size_t offset) {
        const std::uint64_t at = done + offset;
        const Section* section =
            holder_of(run, at, at + search.functions[row].row->expected_bytes.size());
        if (!section) return;
        FunctionPlaces& places = search.functions[row];
        if (places.rvas.size() < kept_places) {
          places.rvas.push_back(section->virtual_address + (at - section->raw_offset));
        }
        ++places.count;
      });
      search.bytes_searched += starts;
    }
    first = last;
  }
  for (FunctionPlaces& places : search.functions) {
    std::ranges::sort(places.rvas);
    if (places.count == 0) {
      places.at_old_rva = check_row(game::supported_build, places.function, file, source);
    }
  }
  return search;
}

std::string search_report(const PeFile& file, const FunctionSearch& search, std::size_t columns) {
  TextTable header({"header", "value"});
  header.add({"TimeDateStamp", hex(file.time_date_stamp)});
  header.add({"SizeOfImage", cat(decimal(file.size_of_image), " (", hex(file.size_of_image), ")")});
  header.add({"e_lfanew", hex(file.e_lfanew)});
  header.add({"Machine", cat(hex(file.machine), " (", machine_name(file.machine), ")")});
  header.add({"ImageBase", hex(file.image_base)});
  header.add({"AddressOfEntryPoint", hex(file.entry_point)});
  header.add({"SizeOfHeaders", hex(file.size_of_headers)});

  TextTable sections({"section", "rva", "virtual size", "file offset", "file size", "searched"});
  for (const Section& section : file.sections) {
    // As find_functions chose them; a lookup in search.sections would cost a pass per section.
    const bool searched = search.no_code_sections || section.is_code();
    sections.add({section.name, hex(section.virtual_address), hex(section.virtual_size),
                  hex(section.raw_offset), hex(section.raw_size), searched ? "yes" : "no"});
  }

  TextTable places({"function", "supported rva", "bytes", "found at rva"});
  for (const FunctionPlaces& found : search.functions) {
    places.add({std::string(game::name_of(found.function)), hex(found.row->rva),
                decimal(found.row->expected_bytes.size()), places_text(found)});
  }
  std::string text = cat(header.text(columns), "\n", sections.text(columns), "\n");
  if (search.no_code_sections) text += "no section is marked as code: every section was searched\n";
  if (!search.overlapping.empty()) {
    text += cat(counted(search.overlapping.size(), "section shares", "sections share"),
                " file data with another (", names_of(search.overlapping),
                "): each byte was searched once\n");
  }
  if (!search.cut_at_end.empty()) {
    text += cat(counted(search.cut_at_end.size(), "section reaches", "sections reach"),
                " past the end of the file (", names_of(search.cut_at_end),
                "): searched up to the end\n");
  }
  if (!search.outside_file.empty()) {
    text += cat(counted(search.outside_file.size(), "section has its", "sections have their"),
                " data outside the file (", names_of(search.outside_file), "): not searched\n");
  }
  if (search.read_failed) text += "the file could not be read to its end: the search is partial\n";
  text += cat("searched ", decimal(search.bytes_searched), " of the file's ",
              counted(file.file_size, "byte", "bytes"), "\n", places.text(columns));
  for (const FunctionPlaces& found : search.functions) {
    if (found.count == 0) text += cat("\n", not_found_text(found), "\n");
  }
  return text;
}

}  // namespace ravelhatch::check
