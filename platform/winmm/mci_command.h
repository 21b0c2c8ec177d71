// Internal: the words of an MCI command string. Blanks separate words; a double-quoted word
// keeps its blanks and loses its quotes.
#pragma once
#include <string>
#include <vector>

#include "platform/winmm_mci.h"

namespace platform::winmm {

struct Token {
  std::string text;
  bool quoted = false;
};

// MCIERR_NO_CLOSING_QUOTE for a quote that is never closed.
MCIERROR Tokenize(const char* command, std::vector<Token>* out);

}  // namespace platform::winmm
