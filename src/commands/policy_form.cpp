/*
 * Encodes a backup policy as a URL-encoded form body. policyForm gathers the fields in a map,
 * encodeForm joins them as key=value pairs, and queryEscape escapes both sides so that a "&" or
 * "=" inside a value can't split a pair.
 */
#include "commands/policy_form.h"

namespace commands {

namespace {

bool keptAsIs(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

std::string queryEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    // Where char is signed, a byte above 0x7F would be negative and byte >> 4 would index outside
    // kHex.
    auto byte = static_cast<unsigned char>(c);
    if (keptAsIs(byte)) {
      escaped += c;
    } else if (byte == ' ') {
      escaped += '+';
    } else {
      escaped += '%';
      // High half first: '*' is 0x2A and becomes "%2A", so "0 2 * * *" is sent as
      // "0+2+%2A+%2A+%2A".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

std::string encodeForm(const std::map<std::string, std::string>& fields) {
  // std::map<std::string, ...> orders its keys by std::string's compare, which is byte order.
  std::string form;
  for (const auto& [key, value] : fields) {
    if (!form.empty()) form += '&';
    form += queryEscape(key);
    form += '=';
    form += queryEscape(value);
  }
  return form;
}

std::string policyForm(std::string_view hostname, std::string_view tool, std::string_view freq,
                       std::int64_t copies) {
  // The map sets the order sent, whatever the order of assignment: copies, freq, hostname, tool.
  std::map<std::string, std::string> fields;
  fields["hostname"] = hostname;
  fields["tool"] = tool;
  fields["freq"] = freq;
  fields["copies"] = std::to_string(copies);
  return encodeForm(fields);
}

}  // namespace commands
