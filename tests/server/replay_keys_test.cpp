// The index of replay keys in memory: every row added is found again through its growth, none is
// invented, rows under the floor drop out and their room is reused, and the hash is SipHash-2-4.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "server/replay_keys.hpp"

TEST(ReplayKeys, TheHashIsSipHash24AndKeepsItsPartsApart) {
    // Key 00 01 .. 0f, message 00 01 .. 0e.
    unsigned char message[15];
    for (int i = 0; i < 15; ++i) message[i] = static_cast<unsigned char>(i);
    std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
    // The reference vectors of the algorithm's authors.
    struct Case {
        std::size_t length;
        std::uint64_t hash;
    };
    for (Case c : {Case{0, 0x726fdb47dd0e0e31ULL}, Case{8, 0x93f5f5799a932462ULL}, Case{15, 0xa129ca6149be45e5ULL}})
        EXPECT_EQ(Server::SipHash24(k0, k1, message, c.length), c.hash) << c.length << " bytes";

    Server::ReplayKeys keys(1, 2), same(1, 2), other(3, 4);
    EXPECT_EQ(keys.Hash(7, "addpoint", "video-1"), same.Hash(7, "addpoint", "video-1"));
    EXPECT_NE(keys.Hash(7, "addpoint", "video-1"), other.Hash(7, "addpoint", "video-1")) << "the seed keys the hash";
    EXPECT_NE(keys.Hash(7, "ab", "c"), keys.Hash(7, "a", "bc"));
    EXPECT_NE(keys.Hash(7, "redeem", "k"), keys.Hash(8, "redeem", "k"));
}

TEST(ReplayKeys, EveryRowAddedIsFoundThroughGrowthNewestFirst) {
    Server::ReplayKeys keys(5, 6);
    std::mt19937_64 random(42);
    std::unordered_map<std::uint64_t, std::vector<long long>> expected;
    std::vector<std::uint64_t> hashes;
    for (long long row = 1; row <= 60000; ++row) {
        // One row in ten shares the hash of an earlier one, as two keys of one hash would.
        std::uint64_t hash = !hashes.empty() && row % 10 == 0 ? hashes[random() % hashes.size()] : random();
        if (row % 10 != 0) hashes.push_back(hash);
        keys.Add(hash, row);
        auto& rows = expected[hash >> 32];  // the index tells hashes apart by their upper half
        rows.insert(rows.begin(), row);
    }
    for (const auto& [upper, rows] : expected) ASSERT_EQ(keys.Candidates(upper << 32), rows);
    // An unknown hash finds nothing, but where its upper half happens to match (one lookup in 80,000).
    int invented = 0;
    for (int i = 0; i < 10000; ++i) invented += keys.Candidates(random()).empty() ? 0 : 1;
    EXPECT_LE(invented, 2);
    EXPECT_EQ(keys.entries(), 60000u);
}

TEST(ReplayKeys, RowsUnderTheFloorDropOutAndTheirRoomIsReused) {
    // A day of keys through a window of a thousand: the index stays the size of the window.
    Server::ReplayKeys keys(7, 8);
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> hashes;
    for (long long row = 1; row <= 500000; ++row) {
        hashes.push_back(random());
        keys.Add(hashes.back(), row);
        if (row % 100 == 0) keys.SetFloor(row - 1000);
    }
    EXPECT_LE(keys.bytes(), 4096u * 8) << "the index grew with every key ever added";
    for (long long row = 500000 - 999; row <= 500000; ++row)
        ASSERT_EQ(keys.Candidates(hashes[static_cast<std::size_t>(row - 1)]), std::vector<long long>{row});
    for (long long row = 1; row < 499000; row += 997)
        ASSERT_TRUE(keys.Candidates(hashes[static_cast<std::size_t>(row - 1)]).empty()) << row;
}

TEST(ReplayKeys, RowNumbersBeyond32BitsAreKeptOnceTheOldOnesExpire) {
    // Row numbers are never given twice, so a long-lived file passes 2^32 of them in the end.
    Server::ReplayKeys keys(11, 12);
    const long long far = (1LL << 32) + 2;
    keys.Add(0x1111111100000000ULL, 5);
    keys.SetFloor(5);
    keys.Add(0x2222222200000000ULL, far);
    EXPECT_EQ(keys.Candidates(0x1111111100000000ULL), std::vector<long long>{5});
    EXPECT_EQ(keys.Candidates(0x2222222200000000ULL), std::vector<long long>{far});
    // A window that itself spans more than 2^32 rows cannot be held.
    EXPECT_THROW(keys.Add(0x3333333300000000ULL, far + (1LL << 32)), std::length_error);
    EXPECT_EQ(keys.Candidates(0x1111111100000000ULL), std::vector<long long>{5}) << "and nothing is lost by trying";
}
