// The game's HTTP client over TLS, against a small HTTPS server on loopback with a certificate
// made for the test: an untrusted certificate or one for another name answers nothing; a trusted one
// for the host asked for gets its answer.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/http/http_client.hpp"
#include "tests/support/loopback_socket.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Owns a child process that serves HTTPS on a loopback port, from construction until destruction.
// The certificate and key are written to the caller's directory, which must outlive this object.
class TlsServer {
public:
    explicit TlsServer(const TempDir& dir) {
        cert_ = (dir / "cert.pem").string();
        std::string key = (dir / "key.pem").string();
        // With -x509 the certificate is self-signed, so it can itself serve as the trusted root
        // later. Its alternative name lists localhost and no IP address, which the host name check
        // relies on.
        made_ = RunProgram("/usr/bin/openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert_,
                                       "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"})
                    .status == 0;
        // Leaves pid_ at -1, so ready() is false and the destructor has no child to stop.
        if (!made_) return;
        // The helper stores the port it was given in port_. The socket must be closed before the
        // child starts, or the child could not bind the same port.
        int probe = ListenOnLoopback(port_);  // a free port, given back for the server to take
        close(probe);
        pid_ = fork();
        if (pid_ == 0) {
            // A small HTTPS server that answers every POST with "ok".
            const char* script =
                "import http.server, ssl, sys\n"
                "class H(http.server.BaseHTTPRequestHandler):\n"
                "    def do_POST(self):\n"
                "        self.rfile.read(int(self.headers.get('Content-Length', 0)))\n"
                "        self.send_response(200); self.send_header('Content-Length', '2'); self.end_headers()\n"
                "        self.wfile.write(b'ok')\n"
                "    def log_message(self, *a): pass\n"
                "s = http.server.HTTPServer(('127.0.0.1', int(sys.argv[1])), H)\n"
                "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[2], sys.argv[3])\n"
                "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                "s.serve_forever()\n";
            std::string port = std::to_string(port_);
            // Replaces the forked copy of the test process with the Python interpreter; port,
            // certificate and key reach the script as sys.argv[1] to [3].
            execl("/usr/bin/python3", "python3", "-c", script, port.c_str(), cert_.c_str(), key.c_str(),
                  static_cast<char*>(nullptr));
            // Reached when execl fails. _exit ends the child at once, without running exit
            // handlers or flushing stdio buffers copied from the parent, so the child cannot go on
            // as a second test run.
            _exit(127);
        }
        // Ready once it takes connections.
        for (int i = 0; i < 200; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port_);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(fd);
            if (up) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~TlsServer() {
        // The check matters because kill with pid -1 signals every process the user may signal,
        // and -1 is the value here when no child was started or fork failed.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Collects the child's exit status so that it does not remain as a zombie.
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return made_ && pid_ > 0; }
    unsigned short port() const { return port_; }
    const std::string& cert() const { return cert_; }

private:
    bool made_ = false;
    std::string cert_;
    unsigned short port_ = 0;
    pid_t pid_ = -1;
};

// Runs one POST to its end by driving the client from this thread: wait briefly for activity, then
// poll, until the future is ready or 10 seconds are over. The status -1 marks a request that never
// finished, which keeps it apart from the 0 the client gives for a failed one.
HttpAnswer Ask(const std::string& url) {
    HttpClient client;  // a client of its own: its TLS context reads the trusted certificates anew
    Future<HttpAnswer> f = client.Post(url, "{}", {{"Content-Type", "application/json"}}, 5);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!f.Ready() && std::chrono::steady_clock::now() < end) {
        client.WaitForActivity(20);
        client.Poll();
    }
    return f.Ready() ? f.await_resume() : HttpAnswer{-1, ""};
}

TEST(HttpClientTls, VerifiesTheCertificateAndTheHostName) {
    TempDir dir;
    // Declared after dir, so the server is stopped before the directory holding its key and
    // certificate goes away.
    TlsServer server(dir);
    if (!server.ready()) GTEST_SKIP() << "openssl or python3 is not at hand";
    std::string port = std::to_string(server.port());
    EXPECT_EQ(Ask("https://localhost:" + port + "/api/x").status, 0) << "a certificate nobody vouches for";
    // SSL_CERT_FILE names the file OpenSSL loads its default trusted certificates from. The first
    // request has to come before this line, as it expects the certificate to be unknown.
    ScopedEnv trusted("SSL_CERT_FILE", server.cert());
    // The address reaches the same server and the certificate is now trusted, so the name is the
    // one thing left to refuse.
    EXPECT_EQ(Ask("https://127.0.0.1:" + port + "/api/x").status, 0) << "trusted, but made for another name";
    HttpAnswer ok = Ask("https://localhost:" + port + "/api/x");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "ok");
}

TEST(HttpClient, AnAddressThatIsNotHttpAnswersNothing) {
    // A foreign scheme, a missing scheme, an empty host and a host with a space. Expecting 0
    // rather than -1 also shows that the request finishes instead of hanging until the deadline in
    // Ask.
    for (const char* url : {"ftp://localhost/x", "localhost:80/x", "http://", "http://bad host/x"})
        EXPECT_EQ(Ask(url).status, 0) << url;
}

}  // namespace
