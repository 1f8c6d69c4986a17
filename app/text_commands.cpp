/*
 * Two commands that write text lines to a stream and return its state as an exit status: 0 when
 * good, 1 after a failed write.
 */
#include "app/text_commands.hpp"

#include <istream>
#include <ostream>
#include <string>

#include "texts/bijoy.hpp"
#include "texts/translate.hpp"

namespace App {

int RunTextsCommand(bool unicode, std::ostream& out) {
    for (const auto& [key, text] : Match3::Translate::Entries()) {
        // Texts under other keys are printed as stored, even with unicode set.
        bool convert = unicode && Match3::Translate::IsBengali(key);
        out << key << '\t' << (convert ? Texts::BijoyToUnicode(text) : text) << '\n';
    }
    return out ? 0 : 1;
}

int RunBijoyToUnicode(std::istream& in, std::ostream& out) {
    for (std::string line; std::getline(in, line);) out << Texts::BijoyToUnicode(line) << '\n';
    return out ? 0 : 1;
}

}  // namespace App
