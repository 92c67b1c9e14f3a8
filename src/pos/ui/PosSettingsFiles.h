#pragma once

#include "pos/PosSale.h"

#include <QString>

namespace quorbit {

class Prompt;

// "articulopesado.txt" of the fixed folder: line 1 the article part's length, line 2
// the weight's integer digits, line 3 the position the article part starts at, line 4
// the prefix of a weighed code. Without the file the layout is 7, 3, 1, "99"; a blank
// prefix is "99". A line that is not a whole number above 0 stops the reading there
// and the values not read keep those defaults (a length of 0 would make every weighed
// code name no article). A file that is refused (not a regular file, too large) is
// shown and the defaults stay.
WeighedCodeLayout ReadWeighedCodeLayout(const QString& fixedFolder, Prompt& prompt);

}  // namespace quorbit
