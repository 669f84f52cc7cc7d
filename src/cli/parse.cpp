#include "cli/parse.h"

#include <limits>

#include "cli/ip_value.h"
#include "cli/number_value.h"
#include "text/quote.h"
#include "cli/word_class.h"

namespace cli {

namespace {

// "-C, --controller" or "--name".
std::string displayName(const FlagSpec& flag) {
  if (flag.shorthand) return std::string("-") + flag.shorthand + ", --" + flag.name;
  return "--" + flag.name;
}

// Reads one value text by the flag's kind into the flag; returns the kind's reason on refusal.
Error convertValue(FlagValue& flag, std::string_view value) {
  switch (flag.definition.kind) {
    case FlagKind::String:
      flag.text = std::string(value);
      return std::nullopt;
    case FlagKind::Ip: {
      // An empty value is accepted and leaves the address as it was.
      if (value.empty()) return std::nullopt;
      std::optional<IpAddress> address = parseIp(value);
      if (!address) return "failed to parse IP: " + text::quote(value);
      flag.ip = address;
      return std::nullopt;
    }
    case FlagKind::Count: {
      if (value == "+1") {
        // One more than the largest count would wrap to a negative number of copies.
        if (flag.count == std::numeric_limits<std::int64_t>::max())
          return "parseInt: parsing " + text::quote(value) + ": value out of range";
        ++flag.count;
        return std::nullopt;
      }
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

struct Scanner {
  const std::vector<std::string>& words;
  std::size_t next = 0;
  ParseResult result;

  bool hasNext() const { return next < words.size(); }

  // "--name", "--name=value", "--name value".
  Error longFlag(const std::string& word) {
    std::string_view body = std::string_view(word).substr(2);
    if (body[0] == '-' || body[0] == '=') return "bad flag syntax: " + word;
    std::size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    FlagValue* flag = result.flags.find(name);
    if (!flag) return "unknown flag: --" + std::string(name);
    std::string value;
    if (equals != std::string_view::npos) {
      value = std::string(body.substr(equals + 1));
    } else if (flag->definition.noOptDefault) {
      value = *flag->definition.noOptDefault;
    } else if (hasNext()) {
      value = words[next++];
    } else {
      return "flag needs an argument: " + word;
    }
    return assignFlag(*flag, value);
  }

  // "-H web1", "-Hweb1", "-H=web1", "-ccc", "-cc=5", "-ctest.x".
  Error shortGroup(const std::string& word) {
    std::string_view unread = std::string_view(word).substr(1);
    while (!unread.empty()) {
      if (unread.substr(0, 5) == "test.") return std::nullopt;
      char shorthand = unread[0];
      FlagValue* flag = result.flags.findShorthand(shorthand);
      if (!flag) {
        return "unknown shorthand flag: " + text::quoteByte(static_cast<unsigned char>(shorthand)) +
               " in -" + std::string(unread);
      }
      std::string value;
      if (unread.size() > 2 && unread[1] == '=') {
        value = std::string(unread.substr(2));
        unread = {};
      } else if (flag->definition.noOptDefault) {
        value = *flag->definition.noOptDefault;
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
      const std::string& word = words[next++];
      Error error;
      if (isEndOfFlags(word)) {
        result.positional.insert(result.positional.end(), words.begin() + next, words.end());
        return;
      } else if (isLongFlagWord(word)) {
        error = longFlag(word);
      } else if (isShortFlagGroup(word)) {
        error = shortGroup(word);
      } else {
        result.positional.push_back(word);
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
  flag.changed = true;
  return std::nullopt;
}

ParseResult parseFlags(const CommandNode& command, const std::vector<std::string>& words) {
  return parseFlags(FlagValues(command, HelpFlag::With), words);
}

ParseResult parseFlags(FlagValues flags, const std::vector<std::string>& words) {
  Scanner scanner{words, 0, {std::move(flags), {}, {}}};
  scanner.scan();
  return std::move(scanner.result);
}

}  // namespace cli
