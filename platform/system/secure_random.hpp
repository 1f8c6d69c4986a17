#pragma once
// Random numbers from the operating system's generator, for secrets (passwords, tokens).
#include <cstddef>
#include <cstdint>

namespace SecureRandom {
/// Uniform integer in [0, bound) without modulo bias; bound must be > 0.
std::uint32_t Below(std::uint32_t bound);
void Fill(void* data, std::size_t size);
}  // namespace SecureRandom
