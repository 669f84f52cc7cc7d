/*
 * Walks a command's words from left to right and fills flag values and the positional list.
 * Scanner classifies each word, and its flag handlers choose the value text, sometimes taking the
 * following word as well. Both pass that text to assignFlag, which converts it by the flag's kind
 * and wraps a refusal in the full message. The first error ends the scan, with earlier assignments
 * kept.
 */
#include "cli/parse.h"

#include <limits>

#include "cli/number_value.h"
#include "cli/word_class.h"
#include "text/ip_address.h"
#include "text/quote.h"
#include "text/unicode.h"

namespace cli {

namespace {

// "-C, --controller" or "--name".
std::string displayName(const FlagSpec& flag) {
  // A zero shorthand means there is none. The std::string around "-" makes + append the character;
  // a bare literal plus a char would be pointer arithmetic.
  if (flag.shorthand) return std::string("-") + flag.shorthand + ", --" + flag.name;
  return "--" + flag.name;
}

// Reads one value text by the flag's kind into the flag; returns the kind's reason on refusal.
Error convertValue(FlagValue& flag, std::string_view value) {
  switch (flag.definition.kind) {
    case FlagKind::String: flag.text = std::string(value); return std::nullopt;
    case FlagKind::Ip: {
      // An empty value is accepted and leaves the address as it was. White space around the
      // address, Unicode's included, is dropped; the address itself is read by the one reader.
      if (value.empty()) return std::nullopt;
      std::optional<IpAddress> address = text::readIp(text::trimSpace(value));
      // The message quotes the value as given, before trimming, so the user sees the white space
      // too.
      if (!address) return "failed to parse IP: " + text::quote(value);
      flag.ip = address;
      return std::nullopt;
    }
    case FlagKind::Count: {
      // Exactly "+1" adds to the count instead of setting it: with the count at 5, "+1" gives 6
      // but "1" gives 1.
      if (value == "+1") {
        // One more than the largest count would wrap to a negative number of copies.
        if (flag.count == std::numeric_limits<std::int64_t>::max())
          return "parseInt: parsing " + text::quote(value) + ": value out of range";
        ++flag.count;
        return std::nullopt;
      }
      // Reading into a local keeps the flag's old count when the text is refused.
      std::int64_t number = 0;
      if (Error reason = parseInt64(value, number)) return reason;
      flag.count = number;
      return std::nullopt;
    }
    case FlagKind::Bool: {
      bool truth = false;
      if (Error reason = parseBool(value, truth)) return reason;
      flag.boolean = truth;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Holds the words by reference, so they must outlive the scan. `next` is the index of the first
// word not yet taken.
struct Scanner {
  const std::vector<std::string>& words;
  std::size_t next = 0;
  ParseResult result;

  bool hasNext() const { return next < words.size(); }

  // "--name", "--name=value", "--name value".
  Error longFlag(const Word& word) {
    // Tested before the lookup, so "---x" is reported as bad syntax and not as an unknown flag.
    if (word.body[0] == '-' || word.body[0] == '=') {
      return "bad flag syntax: " + std::string(word.text);
    }
    FlagValue* flag = result.flags.find(word.names);
    if (!flag) return "unknown flag: --" + std::string(word.names);
    std::string value;
    // The order matters: a flag with a default never takes the next word, so "--copies 3" adds one
    // and leaves "3" positional.
    if (word.value) {
      value = std::string(*word.value);
    } else if (flag->definition.noOptDefault) {
      value = *flag->definition.noOptDefault;
    } else if (hasNext()) {
      // The word is taken without being classified, so even "--" or "-C" becomes the value.
      value = words[next++];
    } else {
      return "flag needs an argument: " + std::string(word.text);
    }
    return assignFlag(*flag, value);
  }

  // "-H web1", "-Hweb1", "-H=web1", "-ccc", "-cc=5", "-ctest.x".
  Error shortGroup(const Word& word) {
    std::string_view unread = word.body;
    while (!unread.empty()) {
      // The rest of such a group is dropped without an error: "-ctest.x" counts one c and then
      // stops.
      if (unread.substr(0, 5) == "test.") return std::nullopt;
      char shorthand = unread[0];
      FlagValue* flag = result.flags.findShorthand(shorthand);
      if (!flag) {
        return "unknown shorthand flag: " + text::quoteByte(static_cast<unsigned char>(shorthand)) +
               " in -" + std::string(unread);
      }
      std::string value;
      // A value must follow the "=". In "-H=" nothing does, so the "=" itself becomes the value of
      // H further down.
      if (unread.size() > 2 && unread[1] == '=') {
        value = std::string(unread.substr(2));
        unread = {};
      } else if (flag->definition.noOptDefault) {
        value = *flag->definition.noOptDefault;
        // Only the letter is used up, so "-ccc" goes round this loop three times.
        unread.remove_prefix(1);
      } else if (unread.size() > 1) {
        value = std::string(unread.substr(1));
        unread = {};
      } else if (hasNext()) {
        value = words[next++];
        unread = {};
      } else {
        std::string quoted = text::quoteByte(static_cast<unsigned char>(shorthand));
        return "flag needs an argument: " + quoted + " in -" + std::string(1, shorthand);
      }
      if (Error error = assignFlag(*flag, value)) return error;
    }
    return std::nullopt;
  }

  void scan() {
    while (hasNext()) {
      const Word word = readWord(words[next++]);
      Error error;
      switch (word.kind) {
        case WordClass::EndOfFlags:
          // `next` is already past the marker, hence the minus one. Later words are copied unread,
          // another "--" included.
          result.endOfFlags = next - 1;
          result.positional.insert(result.positional.end(), words.begin() + next, words.end());
          return;
        case WordClass::LongFlag: error = longFlag(word); break;
        case WordClass::ShortGroup: error = shortGroup(word); break;
        case WordClass::Plain: result.positional.emplace_back(word.text); break;
      }
      if (error) {
        result.error = std::move(error);
        return;
      }
    }
  }
};

}  // namespace

Error assignFlag(FlagValue& flag, std::string_view value) {
  if (Error reason = convertValue(flag, value)) {
    return "invalid argument " + text::quote(value) + " for " +
           text::quote(displayName(flag.definition)) + " flag: " + *reason;
  }
  // Set only after a successful conversion, which includes an empty address that changes nothing
  // else.
  flag.changed = true;
  return std::nullopt;
}

ParseResult parseFlags(const CommandNode& command, const std::vector<std::string>& words) {
  return parseFlags(FlagValues(command, HelpFlag::With), words);
}

ParseResult parseFlags(FlagValues flags, const std::vector<std::string>& words) {
  Scanner scanner{words, 0, {std::move(flags), {}, {}, {}}};
  scanner.scan();
  // A member is not moved implicitly on return, so without std::move the result would be copied.
  return std::move(scanner.result);
}

}  // namespace cli
