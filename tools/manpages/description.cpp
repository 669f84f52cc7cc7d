/*
 * Cuts a help text into paragraphs at blank lines, judges the layout of each from its lines, and
 * writes the roff that keeps it. descriptionRoff gathers the lines, and paragraphRoff renders them
 * as layoutOf decides. The lines are views into the caller's text, which must stay alive during
 * the call.
 */
#include "description.h"

#include <algorithm>
#include <vector>

#include "roff.h"

namespace manpages {

namespace {

enum class Layout { Prose, CommandLine, AsWritten };

// A closing line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // Must come before the removal: npos + 1 wraps to 0, so nothing would be removed and the loop
    // would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Needs at least one line and no empty ones, since front() of an empty view is undefined;
// descriptionRoff keeps blank lines out.
Layout layoutOf(const std::vector<std::string_view>& paragraph) {
  // Tested first, because tab-led lines also count as laid out by hand. A mix of tab-led and other
  // lines ends up AsWritten.
  if (std::all_of(paragraph.begin(), paragraph.end(),
                  [](std::string_view line) { return line.front() == '\t'; }))
    return Layout::CommandLine;
  bool byHand = std::any_of(paragraph.begin(), paragraph.end(), [](std::string_view line) {
    return line.front() == ' ' || line.front() == '\t' || line.find("  ") != std::string_view::npos;
  });
  return byHand ? Layout::AsWritten : Layout::Prose;
}

// The first paragraph after a section heading needs no paragraph macro of its own.
std::string paragraphRoff(const std::vector<std::string_view>& paragraph, bool first) {
  std::string out = first ? "" : ".PP\n";
  switch (layoutOf(paragraph)) {
    case Layout::Prose: {
      std::string text;
      for (std::string_view line : paragraph) text += std::string(line) + "\n";
      out += filledLines(text);
      break;
    }
    case Layout::CommandLine:
      out += ".RS 4\n.EX\n";
      // Drops the tab; .RS supplies the indent instead.
      for (std::string_view line : paragraph) out += textLine(line.substr(1)) + "\n";
      out += ".EE\n.RE\n";
      break;
    case Layout::AsWritten:
      // Lines that begin with a blank keep it: in no-fill mode a leading blank is text.
      out += ".nf\n";
      for (std::string_view line : paragraph) out += textLine(line) + "\n";
      out += ".fi\n";
      break;
  }
  return out;
}

}  // namespace

std::string descriptionRoff(std::string_view text) {
  std::string out;
  std::vector<std::string_view> paragraph;
  // An empty result marks the first paragraph. A second blank line in a row finds nothing gathered
  // and adds nothing.
  auto flush = [&] {
    if (!paragraph.empty()) out += paragraphRoff(paragraph, out.empty());
    paragraph.clear();
  };
  for (std::string_view line : splitLines(text)) {
    if (isBlank(line)) flush();
    else paragraph.push_back(line);
  }
  // The last paragraph may have no blank line after it.
  flush();
  return out;
}

}  // namespace manpages
