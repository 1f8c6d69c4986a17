#pragma once
// The files of the web game, served beside the API (`serve --web DIR`) so that the page calls the
// service on its own origin. GET and HEAD only, and only what lies inside DIR: the path is
// decoded, then refused if a part is "..", hidden (a leading dot) or holds a backslash or a NUL,
// and the file's real path (links followed) must still lie inside DIR. Safe to call from any
// thread: reads the disk on every request and keeps nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Server {

struct StaticReply {
    int status = 404;           // 200, 304, 400 or 404
    std::string contentType;    // set for 200
    std::string contentEncoding;  // "gzip" when the stored .gz copy is sent, else empty
    std::string etag;           // set for 200 and 304
    std::string body;           // the file (200), or a short text
};

class StaticFiles {
public:
    /// Throws std::runtime_error naming the folder when it is not one.
    explicit StaticFiles(const std::filesystem::path& root);
    const std::filesystem::path& root() const { return root_; }

    /// The answer for a request target ("/", "/match3.wasm?v=2"). "/" is index.html. A copy
    /// named FILE.gz beside FILE is sent instead when the client accepts gzip; `ifNoneMatch` is
    /// the request's If-None-Match (304 when it names the file as it is).
    StaticReply Get(const std::string& target, bool acceptsGzip, const std::string& ifNoneMatch) const;

    /// The media type for a file name, by its extension ("application/wasm" for .wasm).
    static std::string ContentType(const std::filesystem::path& file);

private:
    std::optional<std::filesystem::path> Resolve(const std::string& target) const;
    std::filesystem::path root_;  // canonical
};

}  // namespace Server
