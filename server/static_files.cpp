/*
 * Answers a request target with a file from under one root folder. Get has Resolve turn the target
 * into a path, follows links, checks that the result still lies in root_, prefers a .gz copy where
 * the client takes one, and reads the file only when its ETag did not match. A bad target or
 * missing file comes back as a reply, while a root that is not a folder throws from the
 * constructor.
 */
#include "server/static_files.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace Server {

namespace fs = std::filesystem;

namespace {
// No file of the game comes near this; a bigger one is not sent (it would sit in memory whole).
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a target, %XX decoded; nullopt when a %-escape is broken.
std::optional<std::string> DecodedPath(const std::string& target) {
    // Cut before decoding, so an escaped %3F stays part of the file name instead of starting a
    // query.
    std::string path = target.substr(0, target.find_first_of("?#"));
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out += path[i];
            continue;
        }
        // Both digits must exist: "%41" passes at i = 0 (2 < 3) and gives 'A', "%4" is refused.
        // Decoding is done once, so "%2541" ends as "%41".
        if (i + 2 >= path.size() || HexDigit(path[i + 1]) < 0 || HexDigit(path[i + 2]) < 0) return std::nullopt;
        out += static_cast<char>(HexDigit(path[i + 1]) * 16 + HexDigit(path[i + 2]));
        i += 2;
    }
    return out;
}

// Whether `inner` is `outer` or lies below it (both canonical).
bool Inside(const fs::path& inner, const fs::path& outer) {
    // Compared part by part, not as text, so /website does not count as inside /web.
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

std::optional<std::string> ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file sets failbit on `text`, which is not tested, so it yields an empty string and
    // not nullopt.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}
}  // namespace

StaticFiles::StaticFiles(const fs::path& root) {
    std::error_code ec;
    // Inside compares canonical paths, so the root must have its links resolved too.
    root_ = fs::canonical(root, ec);
    if (ec || !fs::is_directory(root_)) throw std::runtime_error("--web " + root.string() + " is not a folder");
}

std::string StaticFiles::ContentType(const fs::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},         {".data", "application/octet-stream"},
        {".json", "application/json"},         {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},                 {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},              {".txt", "text/plain; charset=utf-8"},
    };
    std::string ext = file.extension().string();
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

std::optional<fs::path> StaticFiles::Resolve(const std::string& target) const {
    if (target.empty() || target[0] != '/') return std::nullopt;
    auto path = DecodedPath(target);
    if (!path) return std::nullopt;
    fs::path file = root_;
    std::stringstream parts(*path);
    std::string part;
    // Splitting follows decoding, so %2F separates parts and %2e%2e is refused like "..".
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        if (part[0] == '.' || part.find('\\') != std::string::npos || part.find('\0') != std::string::npos)
            return std::nullopt;
        file /= part;
    }
    if (path->back() == '/') file /= "index.html";
    return file;
}

StaticReply StaticFiles::Get(const std::string& target, bool acceptsGzip, const std::string& ifNoneMatch) const {
    StaticReply r;
    auto file = Resolve(target);
    if (!file) {
        r.status = 400;
        r.body = "bad path\n";
        return r;
    }
    std::error_code ec;
    fs::path real = fs::canonical(*file, ec);
    // A link that leads out of the folder counts as missing, as does anything but a plain file.
    if (ec || !Inside(real, root_) || !fs::is_regular_file(real, ec)) {
        r.body = "not found\n";
        return r;
    }
    fs::path sent = real;
    if (acceptsGzip) {
        fs::path gz = real;
        gz += ".gz";
        // The copy may itself be a link, so it gets its own check against the root.
        fs::path realGz = fs::canonical(gz, ec);
        if (!ec && Inside(realGz, root_) && fs::is_regular_file(realGz, ec)) {
            sent = realGz;
            r.contentEncoding = "gzip";
        }
    }
    // On failure file_size returns the largest uintmax_t, so the size test below catches it even
    // though last_write_time overwrites ec.
    std::uintmax_t size = fs::file_size(sent, ec);
    auto mtime = fs::last_write_time(sent, ec);
    if (ec || size > kMaxFileBytes) {
        r.body = "not found\n";
        return r;
    }
    // The suffix keeps the tags of the plain and gzip forms apart.
    r.etag = "\"" + std::to_string(size) + "-" + std::to_string(mtime.time_since_epoch().count()) +
             (r.contentEncoding.empty() ? "" : "-gz") + "\"";
    if (!ifNoneMatch.empty() && ifNoneMatch == r.etag) {
        r.status = 304;
        return r;
    }
    auto body = ReadWhole(sent);
    if (!body) {
        r.body = "not found\n";
        r.etag.clear();
        return r;
    }
    r.status = 200;
    // Typed by the uncompressed file's name: game.wasm.gz goes out as application/wasm.
    r.contentType = ContentType(real);
    r.body = std::move(*body);
    return r;
}

}  // namespace Server
