/*
 * Checks the conversion of Bijoy text to Unicode in two ways: whole samples read from a
 * tab-separated file, and short cases that each name the rule they cover.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "texts/bijoy.hpp"

namespace {

TEST(Bijoy, TheSamplesComeOutCodePointForCodePoint) {
    std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/tests/texts/bijoy_samples.tsv");
    std::string line;
    std::getline(in, line);  // header
    int n = 0;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        EXPECT_EQ(Texts::BijoyToUnicode(line.substr(0, tab)), line.substr(tab + 1)) << line;
        ++n;
    }
    // Also catches a file that did not open: the loop would then compare nothing and the test
    // would pass.
    EXPECT_EQ(n, 7);
}

// Bijoy keeps some vowel signs where they are seen, Unicode after their consonant. In "wU" the
// i-kar comes first, but it must come out behind its letter, as টি.
TEST(Bijoy, OrderingRulesAndPlaceholders) {
    struct Case {
        const char* bijoy;
        const char* unicode;
        const char* rule;
    } cases[] = {
        {"‡cÖg", "প্রেম", "e-kar after a cluster with ra-phala"},
        {"Kg©w`em", "কর্মদিবস", "reph before its consonant, i-kar after the next"},
        {"wbw`©ó", "নির্দিষ্ট", "reph skips the moved i-kar"},
        {"‡cŠ‡Q", "পৌছে", "e-kar with the au length mark is au-kar"},
        {"‰ah©", "ধৈর্য", "oi-kar, then a reph"},
        {"c«gvY¯^iƒc", "প্রমাণস্বরূপ", "half-form plus ba-phala collapses the doubled hasanta"},
        {"i¨v", "র‍্যা", "ra with ya-phala keeps the joiner"},
        {"Mvb 5 wU", "গান ৫ টি", "digits are Bengali digits"},
        {"KC_NUMBER Ges MIN_VALUE_2 wU", "KC_NUMBER এবং MIN_VALUE_2 টি", "placeholders stay"},
        {"Avcwb, Kx?", "আপনি, কী?", "ASCII punctuation passes through"},
        {"", "", "empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(Texts::BijoyToUnicode(c.bijoy), c.unicode) << c.rule;
}

}  // namespace
