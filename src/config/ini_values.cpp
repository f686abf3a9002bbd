/*
 * Turns the text of a setting into a boolean, a real, an unsigned number or model hashes, and
 * yields nothing for text that breaks the syntax or does not fit. Reals take two passes: one
 * matches the grammar and keeps views of the digit runs, the other converts with std::from_chars,
 * and the kept digits tell overflow from underflow when the conversion leaves the range. No state
 * is kept between calls. The tokens split from a models value point into the caller's text, which
 * must outlive them.
 */
#include "config/ini_values.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "config/ini_text.hpp"

namespace ravelhatch::config {
namespace {

// Counted after the prefixes are gone but with a leading `+` included, so "+" leaves room for 15
// digits.
constexpr std::size_t max_model_hash_characters = 16;

// Unlike std::isdigit, this is defined for negative char values, which bytes of UTF-8 text can be.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True for empty text, so callers that need at least one character check for that first.
bool all_of(std::string_view text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

std::size_t count_digits(std::string_view text, std::size_t from) {
  std::size_t at = from;
  while (at < text.size() && is_digit(text[at])) ++at;
  return at - from;
}

// The parts of a decimal real that matched the syntax.
struct RealSyntax {
  bool negative = false;
  // The digit runs are views into the matched text, empty where that part is absent.
  std::string_view integer_digits;
  std::string_view fraction_digits;
  bool exponent_negative = false;
  std::string_view exponent_digits;
};

std::optional<RealSyntax> match_real_syntax(std::string_view text) {
  RealSyntax syntax;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    syntax.negative = text[at] == '-';
    ++at;
  }
  syntax.integer_digits = text.substr(at, count_digits(text, at));
  at += syntax.integer_digits.size();
  if (at < text.size() && text[at] == '.') {
    ++at;
    syntax.fraction_digits = text.substr(at, count_digits(text, at));
    at += syntax.fraction_digits.size();
  }
  // Accepts "5." and ".5"; rejects ".", "+" and "e5", and also "inf" and "nan", which from_chars
  // alone would take.
  if (syntax.integer_digits.empty() && syntax.fraction_digits.empty()) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      syntax.exponent_negative = text[at] == '-';
      ++at;
    }
    syntax.exponent_digits = text.substr(at, count_digits(text, at));
    if (syntax.exponent_digits.empty()) return std::nullopt;
    at += syntax.exponent_digits.size();
  }
  // Anything left over, such as the "f" of "1.5f", makes the whole text invalid.
  if (at != text.size()) return std::nullopt;
  return syntax;
}

// Whether a number whose conversion went out of range was too large (rather than too small):
// its first non-zero digit stands at a power of ten of 0 or more.
bool is_at_least_one(const RealSyntax& syntax) {
  // Far beyond any exponent that matters, and far from overflowing the sums below.
  constexpr std::int64_t exponent_cap = 1'000'000'000;
  std::int64_t exponent = 0;
  for (char digit : syntax.exponent_digits) {
    exponent = exponent * 10 + (digit - '0');
    // Checked after each digit, so the next multiplication cannot overflow however long the
    // exponent is.
    if (exponent > exponent_cap) {
      exponent = exponent_cap;
      break;
    }
  }
  if (syntax.exponent_negative) exponent = -exponent;

  const std::string_view integer = syntax.integer_digits;
  const std::size_t first_integer = integer.find_first_not_of('0');
  if (first_integer != std::string_view::npos) {
    // For "250e-2" the first digit stands at 10^2, and 2 - 2 = 0 means at least one (2.5).
    const auto places = static_cast<std::int64_t>(integer.size() - first_integer - 1);
    return exponent + places >= 0;
  }
  const std::size_t first_fraction = syntax.fraction_digits.find_first_not_of('0');
  if (first_fraction == std::string_view::npos) return false;  // zero
  // For "0.004e2" two zeros precede the 4, so 2 - 3 = -1 means below one (0.4).
  return exponent - static_cast<std::int64_t>(first_fraction + 1) >= 0;
}

template <typename Real>
std::optional<Real> parse_real(std::string_view value) {
  const std::optional<RealSyntax> syntax = match_real_syntax(value);
  if (!syntax) return std::nullopt;
  // from_chars takes a minus sign but no plus sign.
  const std::string_view digits = value.front() == '+' ? value.substr(1) : value;
  Real result{};
  // Converts straight to Real, so a float is rounded once and not a second time from a double.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  if (end != digits.data() + digits.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Reported both for numbers beyond the type's range and for those that round to zero.
    if (is_at_least_one(*syntax)) return std::nullopt;
    // from_chars leaves `result` unmodified on a range error, so the zero is made here: "-1e-400"
    // gives -0.0, while "1e400" was refused above.
    return syntax->negative ? -Real{0} : Real{0};
  }
  if (error != std::errc{} || !std::isfinite(result)) return std::nullopt;
  return result;
}

}  // namespace

std::optional<bool> parse_boolean(std::string_view value) {
  const std::string word = ascii_lower(trim_white_space(value));
  for (std::string_view candidate : true_words) {
    if (word == candidate) return true;
  }
  for (std::string_view candidate : false_words) {
    if (word == candidate) return false;
  }
  return std::nullopt;
}

std::optional<float> parse_real32(std::string_view value) { return parse_real<float>(value); }
std::optional<double> parse_real64(std::string_view value) { return parse_real<double>(value); }

bool is_decimal_real(std::string_view value) { return match_real_syntax(value).has_value(); }

std::optional<std::uint64_t> parse_unsigned(std::string_view value) {
  const std::string_view digits = value.starts_with('+') ? value.substr(1) : value;
  if (digits.empty() || !all_of(digits, &is_digit)) return std::nullopt;
  std::uint64_t result = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  // All digits are known to be good here, so an error means overflow, as with
  // 18446744073709551616.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return result;
}

std::vector<std::string_view> split_model_tokens(std::string_view value) {
  std::vector<std::string_view> tokens;
  std::size_t token_start = 0;
  std::size_t at = 0;
  const auto end_token = [&](std::size_t token_end) {
    // Neighbouring separators leave an empty piece, which is dropped: "a, b" gives "a" and "b".
    if (token_end > token_start)
      tokens.push_back(value.substr(token_start, token_end - token_start));
  };
  while (at < value.size()) {
    // White space may take several bytes, and all of them must be skipped, or the rest would begin
    // the next token.
    const std::size_t separator = value[at] == ',' ? 1 : white_space_length_at(value, at);
    if (separator == 0) {
      ++at;
      continue;
    }
    end_token(at);
    at += separator;
    token_start = at;
  }
  // The last token has no separator after it to end it.
  end_token(at);
  return tokens;
}

// The order of the two prefix loops matters: "0x0X1f" reads as 1f, but "0X0x1f" keeps its "0x" and
// fails on the `x`.
std::optional<std::uint64_t> parse_model_hash(std::string_view token) {
  std::string_view rest = token;
  while (rest.starts_with("0x")) rest.remove_prefix(2);
  while (rest.starts_with("0X")) rest.remove_prefix(2);
  if (rest.empty() || rest.size() > max_model_hash_characters) return std::nullopt;
  const std::string_view digits = rest.starts_with('+') ? rest.substr(1) : rest;
  if (digits.empty() || !all_of(digits, &is_hex_digit)) return std::nullopt;
  std::uint64_t hash = 0;
  // At most 16 hexadecimal digits always fit in 64 bits.
  std::from_chars(digits.data(), digits.data() + digits.size(), hash, 16);
  if (hash == 0) return std::nullopt;
  return hash;
}

}  // namespace ravelhatch::config
