// The web game's files beside the API: what is served, with which type, and that nothing outside
// the folder is, whatever the path says.
#include <gtest/gtest.h>

#include <fstream>

#include "server/static_files.hpp"
#include "tests/server/raw_http.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A site folder with the game's files, and a secret beside it that must never be served.
struct Site {
    TempDir dir;
    std::filesystem::path root = dir / "site";
    Site() {
        WriteFile(root / "index.html", "<!doctype html>page");
        WriteFile(root / "match3.js", "js");
        WriteFile(root / "match3.wasm", std::string("\0asm", 4));
        WriteFile(root / "match3.data", "data");
        WriteFile(root / "match3.data.gz", "gzipped data");
        WriteFile(root / ".hidden", "hidden");
        WriteFile(root / "sub" / "index.html", "sub page");
        WriteFile(dir / "secret.txt", "secret");
        std::filesystem::create_symlink(dir / "secret.txt", root / "link.txt");
        std::filesystem::create_directory_symlink(dir.path(), root / "up");
    }
};

TEST(StaticFiles, ServesTheGamesFilesWithTheirTypes) {
    Site site;
    Server::StaticFiles files(site.root);
    struct Case {
        const char* target;
        const char* type;
        const char* body;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html>page"},
        {"/index.html?v=3#top", "text/html; charset=utf-8", "<!doctype html>page"},
        {"/match3.js", "text/javascript; charset=utf-8", "js"},
        {"/match3.data", "application/octet-stream", "data"},
        {"/sub/", "text/html; charset=utf-8", "sub page"},
        {"/%6datch3.js", "text/javascript; charset=utf-8", "js"},
    };
    for (const Case& c : cases) {
        Server::StaticReply r = files.Get(c.target, false, "");
        EXPECT_EQ(r.status, 200) << c.target;
        EXPECT_EQ(r.contentType, c.type) << c.target;
        EXPECT_EQ(r.body, c.body) << c.target;
        EXPECT_TRUE(r.contentEncoding.empty()) << c.target;
    }
    Server::StaticReply wasm = files.Get("/match3.wasm", false, "");
    EXPECT_EQ(wasm.contentType, "application/wasm");  // browsers compile it while it downloads only with this
    EXPECT_EQ(wasm.body, std::string("\0asm", 4));
}

TEST(StaticFiles, NothingOutsideTheFolderNorHidden) {
    Site site;
    Server::StaticFiles files(site.root);
    const char* refused[] = {
        "/../secret.txt",     "/sub/../../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt",
        "/sub%2f..%2f..%2fsecret.txt", "/.hidden",     "/link.txt",           "/up/secret.txt",
        "/..\\secret.txt",   "/%00index.html",        "/%zz",
        "/missing.js",        "/sub",                 "relative.html",       "",
    };
    for (const char* target : refused) {
        Server::StaticReply r = files.Get(target, true, "");
        EXPECT_NE(r.status, 200) << target;
        EXPECT_EQ(r.body.find("secret"), std::string::npos) << target;
    }
    EXPECT_THROW(Server::StaticFiles(site.dir / "secret.txt"), std::runtime_error);
    EXPECT_THROW(Server::StaticFiles(site.dir / "no-such-folder"), std::runtime_error);
}

TEST(StaticFiles, GzipCopyAndRevalidation) {
    Site site;
    Server::StaticFiles files(site.root);
    Server::StaticReply gz = files.Get("/match3.data", true, "");
    EXPECT_EQ(gz.status, 200);
    EXPECT_EQ(gz.contentEncoding, "gzip");
    EXPECT_EQ(gz.body, "gzipped data");
    EXPECT_EQ(gz.contentType, "application/octet-stream");  // the type of what it unpacks to
    Server::StaticReply plain = files.Get("/match3.data", false, "");
    EXPECT_NE(plain.etag, gz.etag);  // a cache must not hand the one for the other
    // No gzip copy: the file itself, even when gzip is welcome.
    EXPECT_TRUE(files.Get("/match3.js", true, "").contentEncoding.empty());

    Server::StaticReply again = files.Get("/match3.data", true, gz.etag);
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    WriteFile(site.root / "match3.data.gz", "new gzipped data, longer");
    EXPECT_EQ(files.Get("/match3.data", true, gz.etag).status, 200);  // changed: sent again
}

// Through the real service: the page at /, the API beside it untouched.
TEST(StaticFiles, ServedBesideTheApi) {
    Site site;
    ServerOptions options;
    options.webDir = site.root.string();
    ServerProcess server("sqlite", options);
    auto get = [&](const std::string& method, const std::string& target) {
        return RawExchange(server.port(), method + " " + target + " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n"
                                              "Connection: close\r\n\r\n", std::chrono::seconds(5));
    };
    std::string page = get("GET", "/");
    EXPECT_NE(page.find("HTTP/1.1 200"), std::string::npos) << page;
    EXPECT_NE(page.find("text/html"), std::string::npos);
    EXPECT_NE(page.find("<!doctype html>page"), std::string::npos);
    std::string data = get("GET", "/match3.data");
    EXPECT_NE(data.find("Content-Encoding: gzip"), std::string::npos) << data;
    std::string head = get("HEAD", "/match3.data");
    EXPECT_NE(head.find("Content-Length: 12"), std::string::npos) << head;
    EXPECT_EQ(head.find("gzipped data"), std::string::npos);
    EXPECT_NE(get("GET", "/../secret.txt").find("HTTP/1.1 400"), std::string::npos);
    EXPECT_EQ(get("GET", "/link.txt").find("secret"), std::string::npos);
    // The API's paths are never files, and POST still reaches the API only.
    EXPECT_NE(get("GET", "/api/user/login").find("HTTP/1.1 405"), std::string::npos);
    EXPECT_NE(get("GET", "/api/index.html").find("HTTP/1.1 405"), std::string::npos);
    EXPECT_NE(get("POST", "/index.html").find("\"status\":\"error\""), std::string::npos);
    EXPECT_NE(get("GET", "/healthz").find("ok"), std::string::npos);
    TestClient client(server.port());
    EXPECT_EQ(client.Post("user/login", std::string("{}")).json()["status"], "error");  // answered by the API
}

}  // namespace
