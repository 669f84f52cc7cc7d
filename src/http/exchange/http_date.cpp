#include "http/exchange/http_date.h"

#include <array>
#include <string>
#include <vector>

namespace http {

namespace {

namespace chrono = std::chrono;

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The words of the text, split at blanks (one or more: asctime pads the day with a blank).
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = text.find(' ');
    out.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  return out;
}

// Exactly `digits` decimal digits (1 or 2 when `digits` is 0, for asctime's day).
std::optional<int> number(std::string_view text, std::size_t digits) {
  if (digits == 0 ? (text.empty() || text.size() > 2) : text.size() != digits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<unsigned> month(std::string_view name) {
  for (unsigned i = 0; i < kMonths.size(); ++i)
    if (kMonths[i] == name) return i + 1;
  return std::nullopt;
}

// "08:49:37"
std::optional<chrono::seconds> timeOfDay(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto h = number(text.substr(0, 2), 2);
  const auto m = number(text.substr(3, 2), 2);
  const auto s = number(text.substr(6, 2), 2);
  if (!h || !m || !s || *h > 23 || *m > 59 || *s > 60) return std::nullopt;
  return chrono::hours(*h) + chrono::minutes(*m) + chrono::seconds(*s);
}

std::optional<chrono::sys_seconds> moment(int year, std::optional<unsigned> mon,
                                          std::optional<int> day,
                                          std::optional<chrono::seconds> time) {
  if (!mon || !day || !time) return std::nullopt;
  const chrono::year_month_day date{chrono::year(year), chrono::month(*mon),
                                    chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  return chrono::sys_days(date) + *time;
}

}  // namespace

std::optional<chrono::sys_seconds> readHttpDate(std::string_view text) {
  const std::vector<std::string_view> w = words(text);
  if (w.size() == 6 && w[0].size() == 4 && w[0].back() == ',' && w[5] == "GMT") {
    // Sun, 06 Nov 1994 08:49:37 GMT
    const auto year = number(w[3], 4);
    if (!year) return std::nullopt;
    return moment(*year, month(w[2]), number(w[1], 2), timeOfDay(w[4]));
  }
  if (w.size() == 4 && w[0].size() > 4 && w[0].back() == ',' && w[3] == "GMT") {
    // Sunday, 06-Nov-94 08:49:37 GMT
    const std::string_view date = w[1];
    if (date.size() != 9 || date[2] != '-' || date[6] != '-') return std::nullopt;
    const auto year = number(date.substr(7, 2), 2);
    if (!year) return std::nullopt;
    return moment(*year < 70 ? 2000 + *year : 1900 + *year, month(date.substr(3, 3)),
                  number(date.substr(0, 2), 2), timeOfDay(w[2]));
  }
  if (w.size() == 5 && w[0].size() == 3) {
    // Sun Nov  6 08:49:37 1994
    const auto year = number(w[4], 4);
    if (!year) return std::nullopt;
    return moment(*year, month(w[1]), number(w[2], 0), timeOfDay(w[3]));
  }
  return std::nullopt;
}

}  // namespace http
