/*
 * Finds the fixed wording of log messages in C++ sources and tells whether a text holds it. A
 * folder's .cpp files are read in sorted order and each is split into tokens, from which the
 * string literals of calls to a few named functions are gathered. Each such call becomes one
 * message whose pieces are the literals between its variable parts. The search goes by tokens
 * alone: it knows no types, macros or overloads, so a function counts by its name.
 */
#include "source_messages.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "standin/temp_folder.hpp"

namespace ravelhatch::docs {
namespace {

namespace fs = std::filesystem;

enum class Kind { identifier, literal, punctuation };

struct Token {
  Kind kind;
  std::string text;
  int line;
};

// Digits count as well, so a number such as 42 comes out as an identifier token.
bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source as tokens, without comments and character literals; a string literal's text is
// its contents with the common escapes undone.
std::vector<Token> tokens_of(std::string_view source) {
  std::vector<Token> tokens;
  int line = 1;
  std::size_t i = 0;
  // Gives '\0' past the end, so looking one character ahead needs no bounds check of its own.
  const auto at = [&](std::size_t k) { return k < source.size() ? source[k] : '\0'; };
  while (i < source.size()) {
    const char c = source[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '/' && at(i + 1) == '/') {
      while (i < source.size() && source[i] != '\n') ++i;
    } else if (c == '/' && at(i + 1) == '*') {
      i += 2;
      while (i < source.size() && !(source[i] == '*' && at(i + 1) == '/')) {
        if (source[i] == '\n') ++line;
        ++i;
      }
      i += 2;
    } else if (c == '"' || c == '\'') {
      // Character literals take the same path so that the quote in '"' does not open a string;
      // they are dropped once read.
      std::string text;
      const int start_line = line;
      for (++i; i < source.size() && source[i] != c; ++i) {
        // The escaped character is consumed here, so \" does not end the literal.
        if (source[i] == '\\' && i + 1 < source.size()) {
          const char escaped = source[++i];
          text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        } else {
          text += source[i];
        }
      }
      ++i;
      if (c == '"') tokens.push_back({Kind::literal, text, start_line});
    } else if (identifier_char(c)) {
      const std::size_t start = i;
      while (i < source.size() && identifier_char(source[i])) ++i;
      tokens.push_back({Kind::identifier, std::string(source.substr(start, i - start)), line});
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      tokens.push_back({Kind::punctuation, std::string(1, c), line});
      ++i;
    }
  }
  return tokens;
}

// A function that logs under another name must be added here, or its messages are not found.
const std::set<std::string, std::less<>> message_functions = {"log_info", "log_warn", "log_error",
                                                              "stay_inactive", "cat"};

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::vector<SourceMessage> messages_in(std::string_view source, const std::string& file) {
  const std::vector<Token> tokens = tokens_of(source);
  std::vector<SourceMessage> messages;
  // The scan goes on inside a call it has just read, so a nested one is found by itself:
  // log_info(cat("a ", n)) yields nothing for log_info and "a " for cat.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != Kind::identifier || !message_functions.contains(tokens[i].text) ||
        tokens[i + 1].text != "(") {
      continue;
    }
    SourceMessage message{file, tokens[i].line, {}};
    int depth = 1;
    bool after_literal = false;
    for (std::size_t j = i + 2; j < tokens.size() && depth > 0; ++j) {
      const Token& token = tokens[j];
      // Only literals directly among the call's arguments are its own; those within inner
      // parentheses or braces are left out.
      const bool own_literal = token.kind == Kind::literal && depth == 1;
      if (token.kind == Kind::punctuation && (token.text == "(" || token.text == "{")) ++depth;
      if (token.kind == Kind::punctuation && (token.text == ")" || token.text == "}")) --depth;
      // Literals side by side are one string to the compiler, so "a " "b" is the single piece "a
      // b". In cat("door ", id, " opened") the tokens between them make two pieces.
      if (own_literal && after_literal) {
        message.pieces.back() += token.text;
      } else if (own_literal) {
        message.pieces.push_back(token.text);
      }
      after_literal = own_literal;
    }
    // A call or declaration without a literal of its own has no wording to look for.
    if (!message.pieces.empty()) messages.push_back(std::move(message));
  }
  return messages;
}

std::vector<SourceMessage> messages_under(const std::string& folder,
                                          const std::vector<std::string>& skipped) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(testing::path_of_utf8(folder))) {
    if (entry.is_regular_file() && entry.path().extension() == ".cpp") files.push_back(entry);
  }
  std::sort(files.begin(), files.end());
  std::vector<SourceMessage> messages;
  for (const fs::path& file : files) {
    // Skipped files are named relative to the folder with forward slashes, as in
    // "game/world_gate.cpp".
    const std::string relative =
        file.lexically_relative(testing::path_of_utf8(folder)).generic_string();
    if (std::find(skipped.begin(), skipped.end(), relative) != skipped.end()) continue;
    const std::optional<std::string> text = testing::read_bytes(file);
    if (!text.has_value()) continue;
    for (SourceMessage& message : messages_in(*text, relative)) {
      messages.push_back(std::move(message));
    }
  }
  return messages;
}

// Pieces must appear in order without overlapping. For "door " and " opened" in "door 7 opened",
// "door" ends at 4 and "opened" is sought from there. Taking the earliest match leaves the most
// room for later pieces.
bool covers(std::string_view text, const SourceMessage& message) {
  std::size_t from = 0;
  for (const std::string& piece : message.pieces) {
    const std::string part = trimmed(piece);
    // A piece of spaces alone asks for nothing, so a message made only of such pieces is covered
    // by any text.
    if (part.empty()) continue;
    const std::size_t found = text.find(part, from);
    if (found == std::string_view::npos) return false;
    from = found + part.size();
  }
  return true;
}

}  // namespace ravelhatch::docs
