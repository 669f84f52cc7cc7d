// The completion engine: from the words of a completion request to the candidates and the
// directive that answer it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

struct CandidateResult {
  Completions completions;
  Error error;  // set when the words could not be understood: then no candidates, directive 0
};

/// Candidates for the last of the words (the word being completed; empty when the cursor follows
/// a space), the words before it being the command line typed so far. `words` is not empty.
/// The target command knows its help flag; its words are parsed into values of the request's
/// own.
CandidateResult computeCandidates(const CommandNode& root, const std::vector<std::string>& words);

/// Appends "name\tshort description" for every subcommand of the command, in name order, that
/// help lists (or that is the root's help command) and whose name begins with the prefix.
/// Returns whether the command has such a subcommand at all, matching or not.
bool appendSubcommandCandidates(const CommandNode& command, std::string_view prefix,
                                std::vector<std::string>& candidates);

}  // namespace cli
