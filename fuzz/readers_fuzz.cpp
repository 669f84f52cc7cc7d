// The small readers of texts that come from servers and from the environment: HTTP dates and
// Retry-After values (a server's), the duration settings HOV_MAX_TIME and HOV_RETRY_MAX_TIME
// and the trace level HOV_DEBUG (the user's). Every reader gets the whole input as its text.
//
// Checks, besides the sanitizers:
// - a date that reads lies in the years 0000 to 9999, and the same moment written in each of
//   the three forms (the 1970-2069 window for the two-digit year) reads back as that moment;
// - a Retry-After value waits nothing for a past date, the time until the date otherwise, and
//   the seconds it says for a number, all capped at the longest wait, whatever the clock shows
//   (the epoch, today, the last year the clock's nanoseconds hold); a later clock never waits
//   longer; a value that is neither a number nor a date is refused;
// - a duration that reads is not negative, reads back from its own text form, and reads the
//   same with the unit "s" written out;
// - the run settings refuse a value exactly when its reader refuses it (or HOV_MAX_TIME is 0),
//   naming the variable and the quoted value, and their trace and client options can be made;
// - a host text is an address only when the address reader reads it, a name only when no
//   reader of numeric forms (the C library's inet_aton: one to four parts, decimal, octal or
//   hex) could take it for an address and its labels are those of DNS, and refused only when it
//   ends in a number; a URL with that host splits to the same host and reading.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "commands/run_settings.h"
#include "http/url/host.h"
#include "http/exchange/http_date.h"
#include "http/url/url.h"
#include "http/exchange/retry.h"
#include "text/duration.h"
#include "text/ip_address.h"
#include "text/quote.h"

namespace {

namespace chrono = std::chrono;

[[noreturn]] void fail(const std::string& message, std::string_view input) {
  std::fprintf(stderr, "fuzz check failed: %s\ninput: %s\n", message.c_str(),
               text::quote(input).c_str());
  std::abort();
}

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The moment in the three forms a date field may take: IMF-fixdate, the obsolete RFC 850 form
// (only when its two-digit year reads back as the same year) and asctime's.
struct DateTexts {
  std::string fixdate, rfc850, asctime;
};

DateTexts writeDate(chrono::sys_seconds moment) {
  const chrono::sys_days day = chrono::floor<chrono::days>(moment);
  const chrono::year_month_day date(day);
  const chrono::hh_mm_ss<chrono::seconds> time(moment - day);
  const unsigned weekday = chrono::weekday(day).c_encoding();
  const int year = static_cast<int>(date.year());
  const unsigned month = static_cast<unsigned>(date.month());
  const unsigned dayOfMonth = static_cast<unsigned>(date.day());
  const auto hours = static_cast<int>(time.hours().count());
  const auto minutes = static_cast<int>(time.minutes().count());
  const auto seconds = static_cast<int>(time.seconds().count());
  char buffer[64];
  DateTexts texts;
  std::snprintf(buffer, sizeof buffer, "%s, %02u %s %04d %02d:%02d:%02d GMT", kDays[weekday],
                dayOfMonth, kMonths[month - 1], year, hours, minutes, seconds);
  texts.fixdate = buffer;
  if (year >= 1970 && year <= 2069) {
    std::snprintf(buffer, sizeof buffer, "%s, %02u-%s-%02d %02d:%02d:%02d GMT", kLongDays[weekday],
                  dayOfMonth, kMonths[month - 1], year % 100, hours, minutes, seconds);
    texts.rfc850 = buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%s %s %2u %02d:%02d:%02d %04d", kDays[weekday],
                kMonths[month - 1], dayOfMonth, hours, minutes, seconds, year);
  texts.asctime = buffer;
  return texts;
}

void checkHttpDate(std::string_view text) {
  const std::optional<chrono::sys_seconds> moment = http::readHttpDate(text);
  if (!moment) return;
  constexpr chrono::sys_seconds kFirst = chrono::sys_days(chrono::year(0) / 1 / 1);
  // A leap second (:60) of the last day is the latest moment a date can name.
  constexpr chrono::sys_seconds kLast = chrono::sys_days(chrono::year(10000) / 1 / 1);
  if (*moment < kFirst || *moment > kLast) fail("a date outside the years 0000 to 9999", text);
  // A leap second is read as the first second of the next minute; written back, it is that.
  if (*moment == kLast) return;
  const DateTexts texts = writeDate(*moment);
  for (const std::string& form : {texts.fixdate, texts.rfc850, texts.asctime}) {
    if (form.empty()) continue;
    if (http::readHttpDate(form) != moment)
      fail("the date written as " + form + " reads back otherwise", text);
  }
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The wait a Retry-After value asks for, counted in a wider integer than the clock's.
std::optional<__int128> expectedWaitNanos(std::string_view value,
                                          chrono::system_clock::time_point now) {
  constexpr __int128 kBillion = 1'000'000'000;
  constexpr __int128 kLongest =
      chrono::duration_cast<chrono::nanoseconds>(http::kLongestRetryWait).count();
  value = trimBlanks(value);
  if (value.empty()) return std::nullopt;
  if (value.find_first_not_of("0123456789") == std::string_view::npos) {
    __int128 seconds = 0;
    for (char c : value) {
      seconds = seconds * 10 + (c - '0');
      if (seconds * kBillion > kLongest) return kLongest;
    }
    return seconds * kBillion;
  }
  const std::optional<chrono::sys_seconds> date = http::readHttpDate(value);
  if (!date) return std::nullopt;
  const __int128 wait = static_cast<__int128>(date->time_since_epoch().count()) * kBillion -
                        now.time_since_epoch().count();
  return wait < 0 ? 0 : wait > kLongest ? kLongest : wait;
}

void checkRetryAfter(std::string_view text) {
  using chrono::system_clock;
  // The epoch (a machine that booted without a clock), a day in 2026 a quarter second past
  // noon, and a moment of the last year the clock's nanoseconds reach.
  const system_clock::time_point nows[] = {
      system_clock::time_point(),
      chrono::sys_days(chrono::year(2026) / 12 / 16) + chrono::hours(12) +
          chrono::milliseconds(250),
      chrono::sys_days(chrono::year(2262) / 1 / 1),
  };
  std::optional<chrono::nanoseconds> earlier;
  for (const system_clock::time_point now : nows) {
    const std::optional<chrono::nanoseconds> wait = http::readRetryAfter(text, now);
    const std::optional<__int128> expected = expectedWaitNanos(text, now);
    if (wait.has_value() != expected.has_value())
      fail(wait ? "a Retry-After value was read that is neither a number nor a date"
                : "a Retry-After number or date was refused",
           text);
    if (!wait) return;
    if (wait->count() != *expected) fail("a Retry-After value gave the wrong wait", text);
    if (earlier && *wait > *earlier) fail("a later clock waits longer", text);
    earlier = wait;
  }
}

void checkDuration(std::string_view text) {
  const std::optional<chrono::nanoseconds> read = text::readDuration(text);
  if (!read) return;
  if (read->count() < 0) fail("a negative duration", text);
  const std::string written = text::formatDuration(*read);
  if (text::readDuration(written) != read)
    fail("the duration's text " + written + " reads back otherwise", text);
  if (!text.empty() && text.back() >= '0' && text.back() <= '9' &&
      text::readDuration(std::string(text) + "s") != read)
    fail("the duration reads otherwise with its unit written out", text);
}

void checkRunSettings(std::string_view text) {
  const std::string value(text);
  const std::optional<chrono::nanoseconds> duration = text::readDuration(text);
  const struct {
    const char* variable;
    bool accepted;
  } settings[] = {
      {"HOV_RETRY_MAX_TIME", duration.has_value()},
      {"HOV_MAX_TIME", duration && duration->count() > 0},
      {"HOV_DEBUG", value == "0" || value == "1" || value == "2"},
  };
  for (const auto& setting : settings) {
    const std::map<std::string, std::string> variables = {{setting.variable, value}};
    const platform::Environment environment =
        [&variables](const std::string& name) -> std::optional<std::string> {
      const auto found = variables.find(name);
      if (found == variables.end()) return std::nullopt;
      return found->second;
    };
    const commands::RunSettingsRead read = commands::readRunSettings(environment);
    if (read.error.empty() != setting.accepted)
      fail(std::string(setting.variable) + (setting.accepted ? " was refused" : " was accepted"),
           text);
    if (!read.error.empty()) {
      const std::string named = std::string(setting.variable) + "=" + text::quote(value) + " ";
      if (read.error.compare(0, named.size(), named) != 0)
        fail("the error does not name the setting: " + read.error, text);
      continue;
    }
    commands::RunSettings traced = read.settings;
    traced.debug = 2;
    std::string opening;
    commands::clientOptions(traced, chrono::steady_clock::now(), [&opening](std::string_view line) {
      opening += line;
    }).trace.lines(commands::traceOpening(traced));
    if (opening.empty()) fail("a traced run opens without a trace", text);
    const http::ClientOptions options =
        commands::clientOptions(read.settings, chrono::steady_clock::now(), nullptr);
    if (read.settings.maxTime.has_value() != options.runLimit.has_value())
      fail("HOV_MAX_TIME and the run limit disagree", text);
  }
}

// The C library's reader of numeric IPv4 forms, written out independently: one to four parts
// separated by dots, each decimal, octal (leading 0) or hex (0x), the last filling the bytes
// left. Only whether it would read the text matters here.
bool inetAtonReads(std::string_view text) {
  int parts = 0;
  std::size_t at = 0;
  while (true) {
    if (++parts > 4 || at >= text.size()) return false;
    std::size_t end = text.find('.', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(at, end - at);
    if (part.empty()) return false;
    int base = 10;
    if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
      base = 16;
      part.remove_prefix(2);
    } else if (part[0] == '0') {
      base = 8;
    }
    for (char c : part) {
      const bool digit = c >= '0' && c <= '9';
      const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (!(digit || (base == 16 && hex)) || (base == 8 && c > '7')) return false;
    }
    if (end == text.size()) return true;
    at = end + 1;
  }
}

void checkHostForm(std::string_view text) {
  std::string cause;
  const std::optional<http::HostKind> kind = http::readHostKind(text, cause);
  const bool address = text::readIp(text).has_value();
  if ((kind == http::HostKind::Address) != address)
    fail("a host is an address exactly when the address reader reads it", text);
  if (!kind && cause != "neither an IP address nor a DNS name" &&
      cause != "a DNS name with an empty label")
    fail("a refused host has another cause: " + cause, text);
  if (kind == http::HostKind::Name) {
    std::string_view name = text;
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (inetAtonReads(name)) fail("a name that the C library reads as an address", text);
    if (name.size() > 253) fail("a name longer than 253 bytes", text);
    for (char c : name) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
      if (!ok) fail("a name with a character DNS names do not have", text);
    }
  }
  if (!kind && address) fail("an address refused", text);
  // In a URL the same host reads the same way, or the URL is refused for it.
  // (Texts with what a URL cannot hold there, or refuses whole, are not tried.)
  if (text.empty() || text.find_first_of(":@/?#[]%\\") != std::string_view::npos) return;
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return;
  std::string urlCause;
  const std::optional<http::RequestUrl> url =
      http::splitRequestUrl("http://" + std::string(text) + ":8000/", urlCause);
  if (url.has_value() != kind.has_value()) fail("a URL reads its host otherwise", text);
  if (url && (url->host.text != text || url->host.kind != *kind))
    fail("a URL reads its host otherwise", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // One line per reader; a new reader of outside text gets its check function above and its
  // line here, with seeds in the corpus.
  checkHttpDate(text);
  checkRetryAfter(text);
  checkDuration(text);
  checkRunSettings(text);
  checkHostForm(text);
  return 0;
}
