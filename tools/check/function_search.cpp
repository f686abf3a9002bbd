#include "function_search.hpp"

#include <algorithm>
#include <functional>

#include "host/log_format.hpp"
#include "text_table.hpp"

namespace ravelhatch::check {
namespace {

using host::cat;
using host::decimal;
using host::hex;

constexpr std::size_t longest_row =
    std::ranges::max(game::supported_build.functions, {}, [](const game::GameFunctionRow& row) {
      return row.expected_bytes.size();
    }).expected_bytes.size();

using Searcher = std::boyer_moore_horspool_searcher<const std::uint8_t*>;

const std::vector<Searcher>& searchers() {
  static const std::vector<Searcher> all = [] {
    std::vector<Searcher> made;
    made.reserve(game::supported_build.functions.size());
    for (const game::GameFunctionRow& row : game::supported_build.functions) {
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
      if (offset >= starts_before) break;
      found(i, offset);
      at = match + 1;
    }
  }
}

FunctionSearch find_functions(const PeFile& file, const ByteSource& source,
                              std::size_t chunk_bytes) {
  FunctionSearch search;
  for (std::size_t i = 0; i < search.functions.size(); ++i) {
    search.functions[i].row = &game::supported_build.functions[i];
  }
  for (const Section& section : file.sections) {
    if (section.is_code()) search.sections.push_back(&section);
  }
  if (search.sections.empty()) {
    search.no_code_sections = true;
    for (const Section& section : file.sections) search.sections.push_back(&section);
  }
  // Each chunk is read with the bytes that a place starting near its end needs.
  std::vector<std::uint8_t> buffer(chunk_bytes + longest_row - 1);
  for (const Section* section : search.sections) {
    const FileRange data = file_data_of(file, *section);
    for (std::uint64_t done = 0; done < data.size; done += chunk_bytes) {
      const auto starts =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes, data.size - done));
      const auto length =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), data.size - done));
      const std::span<std::uint8_t> bytes = std::span(buffer).first(length);
      if (!source.read_at(data.offset + done, bytes)) {
        search.read_failed = true;
        return search;
      }
      find_leading_bytes(bytes, starts, [&](std::size_t row, std::size_t offset) {
        FunctionPlaces& places = search.functions[row];
        if (places.rvas.size() < kept_places) {
          places.rvas.push_back(section->virtual_address + done + offset);
        }
        ++places.count;
      });
      search.bytes_searched += starts;
    }
  }
  for (FunctionPlaces& places : search.functions) std::ranges::sort(places.rvas);
  return search;
}

std::string search_report(const PeFile& file, const FunctionSearch& search) {
  TextTable header({"header", "value"});
  header.add({"TimeDateStamp", hex(file.time_date_stamp)});
  header.add({"SizeOfImage", cat(decimal(file.size_of_image), " (", hex(file.size_of_image), ")")});
  header.add({"e_lfanew", hex(file.e_lfanew)});
  header.add({"Machine", hex(file.machine)});
  header.add({"ImageBase", hex(file.image_base)});
  header.add({"AddressOfEntryPoint", hex(file.entry_point)});
  header.add({"SizeOfHeaders", hex(file.size_of_headers)});

  TextTable sections({"section", "rva", "virtual size", "file offset", "file size", "searched"});
  for (const Section& section : file.sections) {
    const bool searched = std::ranges::find(search.sections, &section) != search.sections.end();
    sections.add({section.name, hex(section.virtual_address), hex(section.virtual_size),
                  hex(section.raw_offset), hex(section.raw_size), searched ? "yes" : "no"});
  }

  TextTable places({"function", "supported rva", "bytes", "found at rva"});
  for (const FunctionPlaces& found : search.functions) {
    places.add({std::string(found.row->name), hex(found.row->rva),
                decimal(found.row->expected_bytes.size()), places_text(found)});
  }
  std::string text = cat(header.text(), "\n", sections.text(), "\n");
  if (search.no_code_sections) text += "no section is marked as code: every section was searched\n";
  if (search.read_failed) text += "the file could not be read to its end: the search is partial\n";
  text += cat("searched ", decimal(search.bytes_searched), " bytes\n", places.text());
  return text;
}

}  // namespace ravelhatch::check
