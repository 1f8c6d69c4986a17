#include "platform/system/secure_random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace SecureRandom {
void Fill(void* data, std::size_t size) {
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0) {
#ifdef __EMSCRIPTEN__
        // The browser's crypto.getRandomValues, at most 256 bytes a call.
        std::size_t chunk = size < 256 ? size : 256;
        ssize_t n = getentropy(p, chunk) == 0 ? static_cast<ssize_t>(chunk) : -1;
#else
        ssize_t n = getrandom(p, size, 0);
#endif
        if (n < 0) {
            if (errno == EINTR) continue;
            std::perror("getrandom");  // no safe fallback exists for secrets
            std::abort();
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::uint32_t Below(std::uint32_t bound) {
    // Rejection sampling: draws in the incomplete top range are thrown away.
    std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        std::uint32_t v;
        Fill(&v, sizeof v);
        if (v < limit) return v % bound;
    }
}
}  // namespace SecureRandom
