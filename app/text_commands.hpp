#pragma once
#include <iosfwd>

namespace App {
/// `match3 texts [--unicode]`: the text table as TSV (key, text as stored or transcoded).
int RunTextsCommand(bool unicode, std::ostream& out);
/// `match3 bijoy-to-unicode`: standard input (Bijoy) to standard output (Unicode Bengali), by line.
int RunBijoyToUnicode(std::istream& in, std::ostream& out);
}  // namespace App
