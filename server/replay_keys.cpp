/*
 * Finds the rows that may hold a replay key through an open hash table with linear probing. Add
 * puts the upper half of the hash and a row offset into the first free slot of a run, and
 * Candidates walks the same run up to an empty slot. Expired entries stay in place, so that runs
 * are not cut, until Add reuses their slots or Rebuild leaves them behind. Changes take the mutex
 * exclusively, lookups share it.
 */
#include "server/replay_keys.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

namespace Server {

namespace {
void PutLittleEndian(std::uint64_t v, unsigned char* out) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}
}  // namespace

// libsodium's short-input hash is SipHash-2-4: its key is k0 and k1 as little-endian bytes, its
// output the 64-bit value in little-endian bytes.
std::uint64_t SipHash24(std::uint64_t k0, std::uint64_t k1, const unsigned char* in, std::size_t length) {
    static_assert(crypto_shorthash_KEYBYTES == 16 && crypto_shorthash_BYTES == 8);
    unsigned char key[crypto_shorthash_KEYBYTES], out[crypto_shorthash_BYTES];
    PutLittleEndian(k0, key);
    PutLittleEndian(k1, key + 8);
    crypto_shorthash(out, in, length, key);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | out[i];
    return v;
}

namespace {

std::uint64_t RandomWord() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// Must be a power of two, as every table size here, because slots are picked with size - 1 as a
// mask.
constexpr std::size_t kSmallest = 16;

}  // namespace

ReplayKeys::ReplayKeys() : ReplayKeys(RandomWord(), RandomWord()) {}

ReplayKeys::ReplayKeys(std::uint64_t seed0, std::uint64_t seed1) : seed0_(seed0), seed1_(seed1), slots_(kSmallest) {}

std::uint64_t ReplayKeys::Hash(long long account, std::string_view endpoint, std::string_view key) const {
    // The account takes a fixed 8 bytes, so it needs no separator before the endpoint.
    std::string bytes(8, '\0');
    auto value = static_cast<std::uint64_t>(account);
    for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    bytes.append(endpoint);
    bytes.push_back('\0');  // endpoints hold no NUL: "a" + "bc" and "ab" + "c" differ
    bytes.append(key);
    return SipHash24(seed0_, seed1_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::vector<long long> ReplayKeys::Candidates(std::uint64_t hash) const {
    auto print = static_cast<std::uint32_t>(hash >> 32);
    std::vector<long long> rows;
    std::shared_lock lock(mutex_);
    std::size_t mask = slots_.size() - 1;
    // Only an empty slot ends the walk; an expired one is stepped over, as a live entry may lie
    // behind it. Add keeps at least a quarter of the slots empty, so the loop ends.
    for (std::size_t i = print & mask; slots_[i].row != 0; i = (i + 1) & mask)
        if (slots_[i].print == print && Live(slots_[i])) rows.push_back(base_ + slots_[i].row - 1);
    // Reused slots and runs that wrap around leave the rows in no order.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    return rows;
}

// Moves the live entries to a new table and counts their rows from the new base. The caller holds
// the mutex exclusively, and no live row may lie under the base, or its offset would wrap. 12 live
// entries get 32 slots (26 rounded up to a power of two).
void ReplayKeys::Rebuild(long long base) {
    std::size_t live = 0;
    for (const Slot& s : slots_) live += Live(s) ? 1 : 0;
    // Half full after the move; smaller again once most entries have expired.
    std::vector<Slot> fresh(std::max(kSmallest, std::bit_ceil(2 * live + 2)));
    std::size_t mask = fresh.size() - 1;
    for (const Slot& s : slots_) {
        if (!Live(s)) continue;
        std::size_t i = s.print & mask;
        while (fresh[i].row != 0) i = (i + 1) & mask;
        // The stored offset still counts from the old base_, so base_ changes only after the loop.
        // Row 101 is stored as 101 from base 1 and as 51 from base 51.
        fresh[i] = Slot{s.print, static_cast<std::uint32_t>(base_ + s.row - 1 - base + 1)};
    }
    slots_.swap(fresh);
    used_ = live;
    base_ = base;
}

void ReplayKeys::Add(std::uint64_t hash, long long row) {
    std::unique_lock lock(mutex_);
    // base_ never passes floor_, so a row that gets past this line has an offset of at least 1 and
    // cannot look like an empty slot.
    if (row < floor_) return;
    constexpr long long kSpan = 0xffffffffLL;
    if (row - base_ + 1 > kSpan) {
        if (row - floor_ + 1 > kSpan) throw std::length_error("replay keys: the rows in the window span more than 2^32 numbers");
        // Counting from the floor makes room for the offset in 32 bits; the check before it throws
        // while the table is still unchanged.
        Rebuild(floor_);
    }
    // At most three quarters in use: with 16 slots the 13th entry rebuilds first. Expired entries
    // count here, so a rebuild may keep the size or shrink it.
    if (4 * (used_ + 1) > 3 * slots_.size()) Rebuild(base_);
    auto print = static_cast<std::uint32_t>(hash >> 32);
    std::size_t mask = slots_.size() - 1;
    std::size_t i = print & mask;
    // The first free slot of the run: an empty one, or one whose row has expired.
    while (Live(slots_[i])) i = (i + 1) & mask;
    // A reused expired slot was counted already.
    if (slots_[i].row == 0) ++used_;
    slots_[i] = Slot{print, static_cast<std::uint32_t>(row - base_ + 1)};
    added_ = true;
}

void ReplayKeys::SetFloor(long long floor) {
    std::unique_lock lock(mutex_);
    // The floor only rises: entries under it may already be overwritten and could not come back.
    floor_ = std::max(floor_, floor);
}

long long ReplayKeys::Synced() const {
    std::shared_lock lock(mutex_);
    return synced_;
}

void ReplayKeys::MarkSynced(long long row) {
    std::unique_lock lock(mutex_);
    synced_ = std::max(synced_, row);
    added_ = false;
}

bool ReplayKeys::AddedSinceSync() const {
    std::shared_lock lock(mutex_);
    return added_;
}

std::size_t ReplayKeys::entries() const {
    std::shared_lock lock(mutex_);
    return used_;
}

std::size_t ReplayKeys::bytes() const {
    std::shared_lock lock(mutex_);
    return slots_.capacity() * sizeof(Slot);
}

}  // namespace Server
