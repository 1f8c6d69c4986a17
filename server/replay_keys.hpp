#pragma once
// The replay keys of a SQLite store, found in memory. The keys' rows are appended to their table
// with no index on the key: a B-tree of random keys costs a page write at a random place for
// every keyed credit, about as much again as the rest of the credit. This index maps a keyed hash
// of (account, endpoint, key) to the row numbers that may hold it.
//
// It is a hint, never the truth: every candidate is read back and compared before it counts.
// So an entry whose row was rolled back, refused or deleted is harmless (it is skipped, and its
// slot reused once it falls under the floor); what must hold is the other way round: every
// committed row is in the index. Each row is added by the unit that inserts it (the service's
// Remember); the store loads them all at start and takes those of other processes before each
// batch (see SqliteStore).
//
// Thread-safe: the writer adds, the readers look up.
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string_view>
#include <vector>

namespace Server {

/// SipHash-2-4 of `length` bytes under the key (k0, k1). Keys come from clients, and a hash they
/// could predict would let them pile collisions onto one run of slots.
std::uint64_t SipHash24(std::uint64_t k0, std::uint64_t k1, const unsigned char* in, std::size_t length);

class ReplayKeys {
public:
    /// `seed` keys the hash; by default a random one, so that keys cannot be chosen to collide.
    ReplayKeys();
    explicit ReplayKeys(std::uint64_t seed0, std::uint64_t seed1);

    std::uint64_t Hash(long long account, std::string_view endpoint, std::string_view key) const;
    /// Row numbers (>= the floor) stored under a hash whose upper 32 bits are those of `hash`,
    /// newest first; usually none. (With 4 million keys, about one lookup in a thousand finds
    /// another key's row, which the caller's comparison then skips.)
    std::vector<long long> Candidates(std::uint64_t hash) const;
    /// Row `row` (> 0) holds a key of this hash. Rows under the floor are not kept. Throws
    /// std::length_error when the rows kept would span more than 2^32 numbers.
    void Add(std::uint64_t hash, long long row);
    /// Every row under `floor` is gone (expired): its entries are dropped as their slots are needed.
    void SetFloor(long long floor);

    /// Every committed row up to this number is in the index (the rows of other processes are
    /// taken from here on). MarkSynced(n) after a commit that left n the largest number given out;
    /// AddedSinceSync() tells whether a batch added rows, and so needs to look n up.
    long long Synced() const;
    void MarkSynced(long long row);
    bool AddedSinceSync() const;

    std::size_t entries() const;  // slots in use, entries under the floor included
    std::size_t bytes() const;

private:
    // 8 bytes a slot: the upper half of the hash (its low bits pick the first slot to look at, so
    // that the table can grow without the whole hash) and the row, counted from base_.
    struct Slot {
        std::uint32_t print = 0;
        std::uint32_t row = 0;  // row - base_ + 1; 0: empty
    };
    bool Live(const Slot& s) const { return s.row != 0 && base_ + s.row - 1 >= floor_; }
    void Rebuild(long long base);
    std::uint64_t seed0_, seed1_;
    mutable std::shared_mutex mutex_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    long long base_ = 1, floor_ = 1;
    long long synced_ = 0;
    bool added_ = false;
};

}  // namespace Server
