/*
 * Checks that a sprite painted a few columns at a time has the same pixels as the sprite painted
 * whole. DrawSprite gives the reference, and DrawSpriteColumns the part compared with it. For the
 * row sprites RowEnds gives the width of the two ends, and between them a row must keep one
 * colour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/sprites.hpp"

namespace {

struct RowSprite {
    const char* name;
    int w, h;
};

// The sizes the screens draw them at, and some others.
const RowSprite kRowSprites[] = {{"background", 540, 960}, {"background", 7, 33}, {"panel", 480, 640},
                                 {"panel", 300, 120},      {"panel", 61, 40},     {"board", 524, 524},
                                 {"board", 90, 200}};

TEST(RowSprites, ColumnsArePaintedAsTheWholeSpriteAndRowsAreOneColourBetweenTheEnds) {
    for (const RowSprite& s : kRowSprites) {
        SCOPED_TRACE(std::string(s.name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
        std::vector<std::uint32_t> whole;
        ASSERT_TRUE(Assets::DrawSprite(s.name, s.w, s.h, whole));
        int ends = Assets::RowEnds(s.name, s.w, s.h);
        ASSERT_GE(ends, 0);
        // At least one column must remain between the ends, since the last loop reads column
        // number ends as the colour of the middle.
        ASSERT_LT(2 * ends, s.w);
        // The full width, then each end with one middle column: ends of 10 in a width of 61 would
        // give columns 0 to 10 and 50 to 60.
        for (auto [x0, x1] : {std::pair{0, s.w}, std::pair{0, ends + 1}, std::pair{s.w - ends - 1, s.w}}) {
            std::vector<std::uint32_t> cols;
            ASSERT_TRUE(Assets::DrawSpriteColumns(s.name, s.w, s.h, x0, x1, cols));
            ASSERT_EQ(cols.size(), static_cast<std::size_t>((x1 - x0) * s.h));
            for (int y = 0; y < s.h; ++y)
                for (int x = x0; x < x1; ++x)
                    ASSERT_EQ(cols[y * (x1 - x0) + x - x0], whole[y * s.w + x]) << "column " << x << ", row " << y;
        }
        for (int y = 0; y < s.h; ++y)
            for (int x = ends; x < s.w - ends; ++x)
                ASSERT_EQ(whole[y * s.w + x], whole[y * s.w + ends]) << "column " << x << ", row " << y;
    }
}

TEST(RowSprites, OtherSpritesHaveNoEndsAndTheirColumnsAreCutFromTheWhole) {
    EXPECT_EQ(Assets::RowEnds("jewel_red", 50, 50), -1);
    std::vector<std::uint32_t> whole, cols;
    ASSERT_TRUE(Assets::DrawSprite("jewel_red", 50, 40, whole));
    ASSERT_TRUE(Assets::DrawSpriteColumns("jewel_red", 50, 40, 10, 30, cols));
    // The cut has its own row length of 20, so column 10 of row 1 is cols[20] and whole[60].
    for (int y = 0; y < 40; ++y)
        for (int x = 10; x < 30; ++x) ASSERT_EQ(cols[y * 20 + x - 10], whole[y * 50 + x]);
    // A range that runs backwards is refused, and so is an unknown name.
    EXPECT_FALSE(Assets::DrawSpriteColumns("jewel_red", 50, 40, 30, 10, cols));
    EXPECT_FALSE(Assets::DrawSpriteColumns("no such sprite", 50, 40, 0, 10, cols));
}

}  // namespace
