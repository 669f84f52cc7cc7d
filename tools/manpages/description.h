// A command's description, as the help text shows it, turned into the body of a manual page.
#pragma once

#include <string>
#include <string_view>

namespace manpages {

/// Paragraphs are separated by empty lines. A paragraph of prose is filled; a paragraph whose
/// lines are indented with a tab is a command line to type, shown as an indented example; any
/// other paragraph laid out by hand (lines beginning with blanks, or aligned with runs of blanks,
/// as in a banner) keeps its lines as they are.
std::string descriptionRoff(std::string_view text);

}  // namespace manpages
