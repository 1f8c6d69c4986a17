// The service's fault suite: minutes of malformed HTTP, fuzzed JSON, kill -9 under load, a full
// and a read-only disk, a locked database, a PostgreSQL restart and two processes on one
// PostgreSQL. Each case checks the money (balance = ledger, exactly once) and prints its
// figures as "FIGURE name: value" lines. Run by bench/fault_suite.sh, which makes the
// PostgreSQL cluster it may restart.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "tests/server/raw_http.hpp"
#include "tests/server/service_case.hpp"

namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// std::endl flushes each line, so the figures printed so far are out even if a later step ends the
// test process.
void Figure(const std::string& name, const std::string& value) { std::cout << "FIGURE " << name << ": " << value << std::endl; }
// Counts arrive here too, converted to double, and come out with six significant digits: 1234567
// prints as 1.23457e+06. Where exact digits matter, the callers build the text themselves with
// std::to_string.
void Figure(const std::string& name, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    Figure(name, std::string(buf));
}
// Keeps fractions of a millisecond: 1500 microseconds give 1.5.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// Takes a copy, so sorting leaves the caller's order alone. With an even count it returns the
// upper of the two middle values: {1, 2, 3, 4} gives 3. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
class Faults : public ServiceCase {
protected:
    // The test parameter is the name of the store. Cases meant for one store ask this first and
    // skip before they start a server.
    bool Postgres() const { return GetParam() == "postgresql"; }
    // Reads the tables directly instead of asking the service, so it checks what is stored and not
    // what is reported. SUM over no rows is NULL, and COALESCE turns that into 0, so an account
    // that has a balance but no ledger rows must have a balance of 0.
    void ExpectMoneyAddsUp() {
        auto db = server->Database();
        auto rows = db->Query("SELECT a.id, b.balance, "
                              "COALESCE((SELECT SUM(amount) FROM ledger l WHERE l.account_key = a.account_key), 0) "
                              "FROM accounts a JOIN balances b ON b.account_key = a.account_key");
        for (const auto& r : rows) EXPECT_EQ(Server::AsInt(r[1]), Server::AsInt(r[2])) << "balance = ledger";
    }
};

// ---------------------------------------------------------------------------------------------
// Malformed HTTP: a corpus of broken requests. Each must be answered or closed; the server
// then still answers /healthz and a credit.
std::vector<std::string> MalformedCorpus(const std::string& good) {
    std::vector<std::string> corpus;
    // The fixed seed draws the same positions and bytes in every run, so a failing case can be met
    // again.
    std::mt19937 rng(42);
    // Starts at 1 to leave out the empty request and stops before the full length, so every entry
    // is a true prefix. A request of 300 bytes gives 43 of them: 1, 8, 15 and so on up to 295.
    for (std::size_t cut = 1; cut < good.size(); cut += 7) corpus.push_back(good.substr(0, cut));  // cut short anywhere
    for (int i = 0; i < 150; ++i) {  // bytes flipped
        // Each entry starts again from the good request, so damage does not pile up and at most
        // three bytes differ. Positions may repeat and a byte may be drawn as its old value, so an
        // entry can differ in fewer.
        std::string s = good;
        for (int k = 0; k < 3; ++k) s[rng() % s.size()] = static_cast<char>(rng() % 256);
        corpus.push_back(s);
    }
    // Ends after the Host line without the blank line that closes the headers, so each case below
    // can add its own headers and decide where, or whether, they end.
    const std::string head = "POST /api/addpoint HTTP/1.1\r\nHost: x\r\n";
    // Cases that chance would hardly hit: two lengths that disagree, one too large for a signed
    // 64-bit number, a length beside chunked coding, chunk sizes that are not hexadecimal,
    // oversized headers, trailers and targets, the HTTP/2 preface, and two requests in one write.
    // The NUL entry needs std::string's explicit length, since a C string would end at its first
    // byte.
    for (const std::string& s : std::vector<std::string>{
             "GET / HTTP/1.1\r\n\r\n", "\r\n\r\n\r\n", "POST /api/addpoint HTTP/9.9\r\n\r\n", "POST /api/addpoint\r\n\r\n",
             "FOO /healthz HTTP/1.1\r\nHost: x\r\n\r\n", head + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n{}{}{}",
             head + "Content-Length: 99999999999999999999\r\n\r\n", head + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
             head + "Transfer-Encoding: gzip, chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
             head + "Transfer-Encoding: chunked\r\n\r\n2;" + std::string(10000, 'e') + "\r\n{}\r\n0\r\n\r\n",
             head + "X-A: " + std::string(70000, 'a') + "\r\n\r\n", head + std::string(100000, 'h'),
             head + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\nT: " + std::string(70000, 't') + "\r\n\r\n",
             head + "X-Api-a:\r\n X-folded\r\n\r\n", head + "\x01\x02: bad\r\n\r\n", std::string(20000, '\0'),
             "POST /" + std::string(20000, 'p') + " HTTP/1.1\r\n\r\n", head + "Expect: 100-continue\r\nContent-Length: 2\r\n\r\n",
             head + "Connection: upgrade\r\nUpgrade: h2c\r\nContent-Length: 2\r\n\r\n{}",
             "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", head + "Content-Length: 2\r\n\r\n{}" + head + "Content-Length: 2\r\n\r\n{}"}) {
        corpus.push_back(s);
    }
    return corpus;
}

TEST_P(Faults, MalformedHttpCorpus) {
    if (Postgres()) GTEST_SKIP() << "HTTP only";
    Start();
    // Content-Length has to stay equal to the body's 14 bytes. Otherwise the starting request
    // would itself be broken, and the cuts and flips would no longer be what makes a case
    // malformed.
    std::string good = "POST /api/addpoint HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nX-Api-a: " +
                       TokenHeader('a') + "\r\nX-Api-b: dev-key-id\r\nX-Api-c: " + TokenHeader('c') +
                       "\r\nX-Api-d: dev-key-secret\r\nX-Api-e: " + TokenHeader('e') + "\r\nX-Api-f: " + TokenHeader('f') +
                       "\r\nContent-Length: 14\r\n\r\n{\"point\": 1.0}";
    auto corpus = MalformedCorpus(good);
    std::map<std::string, int> outcomes;
    int hung = 0;
    auto started = Clock::now();
    for (const auto& bytes : corpus) {
        bool timedOut = false;
        std::string answer = RawExchange(server->port(), bytes, 3s, 0, &timedOut);
        // A connection kept open after an answer can also run into the 3 s limit, so a timeout
        // counts as hung only when no byte came back.
        if (timedOut && answer.empty()) ++hung;
        // Takes the status code out of the status line: in "HTTP/1.1 400 Bad Request" the three
        // characters from index 9 are "400". An empty answer is filed under "closed", hung ones
        // included; the summary gives the number of those beside it.
        outcomes[answer.empty() ? "closed" : answer.substr(9, 3)]++;
        // Stops at the first request after which the process is gone, so the message shows the
        // bytes that did it and later requests are not blamed.
        ASSERT_TRUE(server->Alive()) << "a malformed request ended the server: " << bytes.substr(0, 200);
    }
    EXPECT_EQ(hung, 0) << "every request is answered or closed";
    std::string summary;
    for (const auto& [k, v] : outcomes) summary += k + " " + std::to_string(v) + ", ";
    Figure("malformed HTTP requests", static_cast<double>(corpus.size()));
    Figure("malformed HTTP outcomes", summary + "unanswered and open " + std::to_string(hung));
    Figure("malformed HTTP seconds", Ms(Clock::now() - started) / 1000);
    EXPECT_EQ(client->Health().status, 200);
    auto account = NewAccount(*client, "AFTERMATH");
    EXPECT_EQ(client->Post("addpoint", Params(account, {{"point", 1}})).status, 200);
}

// ---------------------------------------------------------------------------------------------
// JSON fuzzing of every endpoint: random values of every type in every field. Nothing may be
// a 5xx or no answer, and the money adds up afterwards.
json RandomValue(std::mt19937& rng, int depth = 0) {
    // Below depth 4 all 11 cases can come up; from depth 4 on only the nine plain values can.
    // Arrays and objects therefore nest at most four deep and the recursion ends.
    switch (rng() % (depth > 3 ? 9 : 11)) {
        case 0: return nullptr;
        case 1: return static_cast<bool>(rng() % 2);
        // The generator gives 0 to 4294967295, so the result covers the signed 32-bit range,
        // -2147483648 to 2147483647. The LL makes both the shift and the subtraction 64 bits wide.
        case 2: return static_cast<long long>(rng()) - (1LL << 31);
        // A fraction from 0 up to 1, scaled by a power of two from -1050 to 1049, reaches both
        // ends of what a double can hold. The largest ones overflow to infinity, which the JSON
        // library writes as null.
        case 3: return std::ldexp(static_cast<double>(rng()) / 4294967296.0, static_cast<int>(rng() % 2100) - 1050);
        // Negative amounts with two decimals, down to -999.99.
        case 4: return -static_cast<double>(rng() % 100000) / 100.0;
        // Ordinary amounts from 0 to 1999.99, so that among the nonsense there are also values a
        // credit or redemption might accept.
        case 5: return static_cast<double>(rng() % 200000) / 100.0;
        // One capital letter repeated 0 to 39 times, so the empty string comes up as well.
        case 6: return std::string(rng() % 40, static_cast<char>('A' + rng() % 26));
        // Mixes control characters with characters outside ASCII, which have to survive JSON
        // escaping on the way in and out.
        case 7: return std::string("\xe2\x80\xae\x01\x7f\u00e9\U0001F600") + std::to_string(rng());
        // Eleven digits starting with 01, the same form as the payout numbers used in the
        // two-process case below.
        case 8: return std::string("01") + std::to_string(100000000 + rng() % 900000000);
        case 9: {
            json a = json::array();
            // The bound is drawn again before each element, so short arrays are the likelier ones.
            // The loop cannot pass three elements, and three need the draws to allow it three
            // times running: 3/4 * 2/4 * 1/4, or about 9 in 100.
            for (unsigned i = 0; i < rng() % 4; ++i) a.push_back(RandomValue(rng, depth + 1));
            return a;
        }
        default: {
            json o = json::object();
            o["k" + std::to_string(rng() % 5)] = RandomValue(rng, depth + 1);
            return o;
        }
    }
}

TEST_P(Faults, JsonFuzzingOfEveryEndpoint) {
    // All 1,750 fuzzed requests (7 endpoints, 250 each) come from one address, so the limits per
    // address and per payout number are set for this run and not left at their defaults.
    Start(R"({"registrationsPerAddressPerHour": 0, "loginsPerAddressPerMinute": 0, "redemptionsPerPayoutNumberPerDay": 0})");
    auto account = NewAccount(*client, "FUZZTARGET");
    // Gives the account points, so that fuzzed redemptions have a balance to draw on and the final
    // comparison has money to look at.
    for (int i = 0; i < 5; ++i) client->Post("addpoint", Params(account, {{"point", 1000}}));
    const char* endpoints[] = {"user/register", "user/login", "addpoint", "redeem", "user/transactions", "transactions",
                               "user/updatepaymentoptions"};
    const char* fields[] = {"id", "username", "point", "email", "paymentMethod", "paymentAccount", "appVersion", "password",
                            "method", "appName"};
    std::mt19937 rng(7);
    std::map<int, int> statuses;
    int total = 0, bad = 0;
    for (const char* endpoint : endpoints) {
        for (int i = 0; i < 250; ++i) {
            json body = json::object();
            for (const char* f : fields) {
                // Each field is left out one time in four. For id and username another quarter
                // takes the real account's value, so about one body in 16 names the account
                // correctly and gets past that check to the fields behind it.
                unsigned pick = rng() % 4;
                if (pick == 0) continue;
                if (pick == 1 && (std::string(f) == "id")) body[f] = account.first;
                else if (pick == 1 && std::string(f) == "username") body[f] = account.second;
                else body[f] = RandomValue(rng);
            }
            // With the default handler, dump throws on a string that is not valid UTF-8. Here such
            // bytes are replaced, so the fuzzing loop goes on.
            std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
            // The + 1 lets the draw reach the full length, so the result can be anything from an
            // empty body to the uncut text.
            if (rng() % 10 == 0) text = text.substr(0, rng() % (text.size() + 1));                  // cut short
            // Up to 2,999 opening brackets, to test how the parser copes with nesting. The number
            // of closing ones is drawn separately, so they seldom match. This comes last and
            // replaces a text that was cut above.
            if (rng() % 20 == 0) text = std::string(rng() % 3000, '[') + std::string(rng() % 3000, ']');  // deep
            auto r = client->Post(endpoint, text);
            ++total;
            statuses[r.status]++;
            // A request without an answer has status 0 and so fails the first test. The order of
            // the && matters: the body is read as JSON only once the status is in range.
            bool sound = r.status >= 200 && r.status < 500 && r.json().is_object() && r.json().contains("status");
            if (!sound) {
                ++bad;
                // Records the failure and carries on, so one run lists every unsound answer and
                // not just the first.
                ADD_FAILURE() << endpoint << " " << text.substr(0, 300) << " -> " << r.status << " " << r.body;
            }
        }
    }
    std::string summary;
    for (const auto& [k, v] : statuses) summary += std::to_string(k) + " " + std::to_string(v) + ", ";
    Figure("JSON fuzz requests (" + GetParam() + ")", total);
    Figure("JSON fuzz statuses (" + GetParam() + ")", summary + "unsound " + std::to_string(bad));
    EXPECT_TRUE(server->Alive());
    ExpectMoneyAddsUp();
}

// ---------------------------------------------------------------------------------------------
// kill -9 under concurrent keyed credits, again and again. Afterwards every request sent is
// sent once more with its key: each must have been credited exactly once.
TEST_P(Faults, Kill9UnderConcurrentCreditsIsExactlyOnce) {
    // A value that is not a number makes atoi return 0, and the case then runs without a single
    // kill.
    const int kills = std::getenv("MATCH3_FAULT_KILLS") ? std::atoi(std::getenv("MATCH3_FAULT_KILLS")) : 30;
    // The daily cap is set far above what the load can reach. A credit refused by a cap would
    // break the count of one stored credit for each key.
    Start(R"({"creditCapPerDay": 1000000000, "creditCapPerRequest": 10})");
    auto account = NewAccount(*client, "KILLEDMANY");
    std::mutex mutex;
    std::vector<std::string> sent;
    long long answered = 0;
    std::mt19937 rng(3);
    auto started = Clock::now();
    for (int round = 0; round < kills; ++round) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> load;
        for (int t = 0; t < 16; ++t)
            load.emplace_back([&, t, round] {
                TestClient c(server->port(), 5s);
                for (int n = 0; !stop; ++n) {
                    // Round, thread and counter together make the key unique in the whole run,
                    // such as k3-12-0 for the first credit of thread 12 in round 3.
                    std::string key = "k" + std::to_string(round) + "-" + std::to_string(t) + "-" + std::to_string(n);
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        // The key is noted before the request goes out. If it were noted after the
                        // answer, a credit stored just before the kill would be missing from the
                        // list and the final balance would look too high.
                        sent.push_back(key);
                    }
                    auto r = c.Post("addpoint", Params(account, {{"point", 1}}), {{"Idempotency-Key", key}});
                    if (r.status == 200) {
                        std::lock_guard<std::mutex> lock(mutex);
                        ++answered;
                    }
                    // Status 0 means no answer came, here because the server was killed. The
                    // thread ends, as otherwise it would fill the list with keys sent to a dead
                    // port until stop is set.
                    if (r.status == 0) break;
                }
            });
        // Between 100 and 399 ms of load, so the kill falls at a different point of the work in
        // each round.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 300));
        // The order matters. The kill comes before stop so that it hits requests in flight, and
        // all threads are joined before the restart so that none of them sends to the new process.
        server->Kill9();
        stop = true;
        for (auto& t : load) t.join();
        server->Restart();
    }
    client = std::make_unique<TestClient>(server->port());
    // Balances are in hundredths, so a credit of one point adds 100. This reading may exceed the
    // answered credits, because a kill can fall between storing a credit and answering it; it must
    // not be below them.
    long long before = BalanceAndLedger(account.first).first;
    EXPECT_GE(before, answered * 100) << "every answered credit is stored";
    // The client's retry of everything: committed ones replay, the rest are credited now.
    std::vector<std::thread> retry;
    std::atomic<int> retryFailures{0};
    for (int t = 0; t < 16; ++t)
        retry.emplace_back([&, t] {
            TestClient c(server->port());
            // Thread t takes entries t, t + 16, t + 32 and so on, so each key is sent again by
            // exactly one thread. The list no longer changes here, so it is read without the lock.
            for (std::size_t i = static_cast<std::size_t>(t); i < sent.size(); i += 16)
                if (c.Post("addpoint", Params(account, {{"point", 1}}), {{"Idempotency-Key", sent[i]}}).status != 200) ++retryFailures;
        });
    for (auto& t : retry) t.join();
    auto [balance, ledger] = BalanceAndLedger(account.first);
    EXPECT_EQ(retryFailures.load(), 0);
    // Say 5,000 keys were sent, 4,900 answered and 4,960 stored. The retry replays 4,960 without
    // effect and credits the other 40, so the balance is 500,000. A lost credit would make it
    // lower, and one counted twice higher.
    EXPECT_EQ(balance, static_cast<long long>(sent.size()) * 100) << "each key credited exactly once";
    EXPECT_EQ(ledger, balance);
    Figure("kill -9 rounds (" + GetParam() + ")", kills);
    Figure("kill -9 credits sent / answered (" + GetParam() + ")", std::to_string(sent.size()) + " / " + std::to_string(answered));
    Figure("kill -9 credits stored but unanswered, then replayed (" + GetParam() + ")", static_cast<double>(before / 100 - answered));
    // Zero is the good result. A negative figure is the number of credits lost, a positive one the
    // number counted twice.
    Figure("kill -9 lost or doubled (" + GetParam() + ")", static_cast<double>(balance / 100 - static_cast<long long>(sent.size())));
    Figure("kill -9 seconds (" + GetParam() + ")", Ms(Clock::now() - started) / 1000);
}

// ---------------------------------------------------------------------------------------------
// A small file system of our own (root only): full, then read-only.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path, const char* size) : path_(path) {
        std::filesystem::create_directories(path);
        // A failed mount is remembered and not thrown, so that a test run without root can ask
        // ok() and skip.
        ok_ = mount("tmpfs", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree at once, even if something still has a file
        // open on it. Without a successful mount there is nothing to undo.
        if (ok_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    bool Remount(bool readOnly) {
        return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }

private:
    std::string path_;
    bool ok_ = false;
};

// Writes into `path` until the disk is full.
void Fill(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::string block(4096, 'x');
    // Flushing after each block makes the stream report a full disk here. Left in the buffer, the
    // failed write would only show up later. The file stays in place and holds the space until the
    // caller removes it.
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
}

TEST(FaultsDisk, AFullDiskFailsCreditsWithoutLosingAnyAndRecovers) {
    TempDir dir;
    std::string mnt = (dir / "disk").string();
    // Declared after the directory and before the server, because destruction runs the other way
    // round: the server ends first, then the disk is unmounted, then the directory is removed.
    SmallDisk disk(mnt, "2m");
    if (!disk.ok()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    ServerOptions o;
    o.sharedDbUrl = "sqlite:" + mnt + "/server.db";
    o.settings = R"({"creditCapPerDay": 1000000})";
    ServerProcess server("sqlite", o);
    TestClient c(server.port());
    auto account = NewAccount(c, "DISKFULL1");
    json body = {{"id", account.first}, {"username", account.second}, {"point", 1}};
    int ok = 0, failed = 0, other = 0;
    // Credits while there is still room. The comparison yields 0 or 1, so ok counts the ones that
    // were answered with success.
    for (int i = 0; i < 100; ++i) ok += c.Post("addpoint", body).status == 200;
    Fill(mnt + "/filler");
    // Credits can still succeed at first, in space that the database files already hold, so a
    // success here is counted and is no error. The number of tries is there to get past that
    // point.
    for (int i = 0; i < 3000; ++i) {
        auto r = c.Post("addpoint", body);
        if (r.status == 200) ++ok;
        else if (r.status == 503 && r.json()["errorCode"] == 5001) ++failed;
        else ++other;
    }
    EXPECT_GT(failed, 0) << "the disk filled up";
    EXPECT_EQ(other, 0) << "a failure is outcome unknown (503/5001), never a success nor a refusal";
    EXPECT_TRUE(server.Alive());
    EXPECT_EQ(c.Health().status, 200);
    std::filesystem::remove(mnt + "/filler");
    // Tries again every 50 ms for at most 10 s. The loop ends on the first success, which is
    // itself one more credit on the account.
    auto until = Clock::now() + 10s;
    int recovered = 0;
    auto freed = Clock::now();
    while (Clock::now() < until && (recovered = c.Post("addpoint", body).status) != 200) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recovered, 200) << "credits go through again once there is room";
    double recoveryMs = Ms(Clock::now() - freed);
    auto db = server.Database();
    long long balance = Server::AsInt(
        (*db->QueryOne("SELECT b.balance FROM accounts a JOIN balances b ON b.account_key = a.account_key WHERE a.id = ?",
                       {account.first}))[0]);
    // Sums the whole ledger without naming the account, which is right only because this new
    // database has a single account.
    long long ledger = Server::AsInt((*db->QueryOne("SELECT SUM(amount) FROM ledger"))[0]);
    EXPECT_EQ(balance, ledger);
    // The + 1 is the credit that ended the wait above. With 150 answered before it, the balance
    // must be 15,100. These requests carry no key, so one that got a 503 but was stored all the
    // same would show up here.
    EXPECT_EQ(balance, (ok + 1) * 100LL) << "exactly the answered credits";
    // SQLite's own check of the file's structure, which returns the single row "ok" when it finds
    // nothing wrong.
    EXPECT_EQ(Server::AsText((*db->QueryOne("PRAGMA integrity_check"))[0]), "ok");
    Figure("disk full: credits answered / answered outcome unknown (503/5001)", std::to_string(ok) + " / " + std::to_string(failed));
    Figure("disk full: ms from freeing space to the next credit", recoveryMs);
}

// A database file that cannot be written (a read-only mount: root writes past file modes) is
// reported at start, by name, instead of serving answers that can never be stored.
TEST(FaultsDisk, AReadOnlyDatabaseFileIsRefusedAtStartWithItsName) {
    TempDir dir;
    std::string rw = (dir / "rw").string(), ro = (dir / "ro").string();
    std::filesystem::create_directories(rw);
    std::filesystem::create_directories(ro);
    {
        // This first run creates the database, so that the later start finds an existing file and
        // not an empty directory. The block ends this server before the directory is mounted a
        // second time.
        ServerOptions o;
        o.sharedDbUrl = "sqlite:" + rw + "/server.db";
        ServerProcess server("sqlite", o);
        TestClient c(server.port());
        NewAccount(c, "READONLY1");
    }
    // Shows the same directory under a second path, so only that path becomes read-only and the
    // original stays writable for the clean-up.
    if (mount(rw.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "a bind mount needs root";
    // Linux does not apply the read-only flag when a bind mount is made. It takes this second
    // call, which remounts it.
    bool readOnly = mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    std::string out;
    // The command is run only if the mount really is read-only. On a writable one the server would
    // start normally and serve on instead of returning.
    int rc = readOnly ? RunServerCommand({"serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + ro + "/server.db"}, out) : -1;
    // Unmounted before the first assertion, since a failed ASSERT leaves the function and the
    // mount would stay behind inside the temporary directory.
    umount2(ro.c_str(), MNT_DETACH);
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find(ro + "/server.db"), std::string::npos) << out;
    Figure("read-only database file at start", "exit status " + std::to_string(rc) + ": " + out.substr(0, out.find('\n')));
}

TEST(FaultsDisk, ALockedDatabaseDelaysWritesButNotHealthOrReads) {
    ServerOptions o;
    ServerProcess server("sqlite", o);
    TestClient c(server.port());
    auto account = NewAccount(c, "DBLOCKED1");
    json body = {{"id", account.first}, {"username", account.second}, {"point", 1}};
    // Another process takes the write lock for 7 s (the writer waits up to 5 s for it).
    std::thread holder([&] {
        auto db = server.Database();
        // In SQLite's WAL mode this keeps other writers out but lets readers in, which the reads
        // measured below depend on.
        db->Exec("BEGIN EXCLUSIVE");
        std::this_thread::sleep_for(7s);
        db->Exec("ROLLBACK");
    });
    // Gives the holder time to take the lock before the writer sends its credit.
    std::this_thread::sleep_for(200ms);
    std::atomic<int> writeStatus{0};
    std::thread writer([&] {
        // Waits up to 20 s, well beyond the server's own 5 s, so the status seen is the server's
        // answer and not this client's timeout.
        TestClient w(server.port(), 20s);
        writeStatus = w.Post("addpoint", body).status;
    });
    std::vector<double> health, reads;
    TestClient probe(server.port(), 5s);
    // The probes start about 0.2 s into the lock and go on for 5 s, so they end before it is
    // released at 7 s and measure only the locked time.
    auto until = Clock::now() + 5s;
    while (Clock::now() < until) {
        auto t0 = Clock::now();
        EXPECT_EQ(probe.Health().status, 200);
        health.push_back(Ms(Clock::now() - t0));
        t0 = Clock::now();
        EXPECT_EQ(probe.Post("user/transactions", body).status, 200);
        reads.push_back(Ms(Clock::now() - t0));
        std::this_thread::sleep_for(50ms);
    }
    writer.join();
    // The lock has to be gone before the next credit is sent, or that one would wait for it as
    // well.
    holder.join();
    EXPECT_EQ(writeStatus.load(), 503) << "the write waited for the lock, then failed with outcome unknown";
    EXPECT_EQ(c.Post("addpoint", body).status, 200) << "and the next one goes through";
    Figure("locked database: /healthz max ms while locked", *std::max_element(health.begin(), health.end()));
    Figure("locked database: reads max ms while locked", *std::max_element(reads.begin(), reads.end()));
    Figure("locked database: credit during the lock", writeStatus.load());
}

// ---------------------------------------------------------------------------------------------
TEST_P(Faults, PostgresRestartUnderLoad) {
    if (!Postgres()) GTEST_SKIP() << "PostgreSQL only";
    // The variable holds a whole shell command, which std::system runs below.
    const char* restart = std::getenv("MATCH3_FAULT_PG_RESTART");
    if (!restart) GTEST_SKIP() << "bench/fault_suite.sh sets MATCH3_FAULT_PG_RESTART";
    Start(R"({"creditCapPerDay": 1000000000, "creditCapPerRequest": 10})");
    auto account = NewAccount(*client, "RESTARTED");
    std::atomic<bool> stop{false};
    std::atomic<long long> answered{0};
    std::atomic<long long> lastOk{0};
    std::vector<std::thread> load;
    auto t0 = Clock::now();
    for (int t = 0; t < 8; ++t)
        load.emplace_back([&] {
            TestClient c(server->port(), 10s);
            while (!stop) {
                if (c.Post("addpoint", Params(account, {{"point", 1}})).status == 200) {
                    ++answered;
                    lastOk = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
                }
            }
        });
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(std::system(restart), 0);
    // The moment the restart command returned, in ms since t0. Recovery is measured from here, so
    // the time the restart itself takes is not counted: 3,200 here and a first success at 3,450
    // make 250 ms.
    auto back = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    // A client of its own asks every 20 ms, so the measurement does not depend on what the load
    // threads are waiting for.
    TestClient c(server->port(), 10s);
    auto until = Clock::now() + 10s;
    int status = 0;
    while (Clock::now() < until && (status = c.Post("addpoint", Params(account, {{"point", 1}})).status) != 200)
        std::this_thread::sleep_for(20ms);
    auto firstOk = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    stop = true;
    for (auto& t : load) t.join();
    EXPECT_EQ(status, 200);
    EXPECT_LT(firstOk - back, 5000) << "credits within 5 s of the restart";
    auto [balance, ledger] = BalanceAndLedger(account.first);
    // The + 1 is the probe's own credit, which the load threads do not count. The balance may be
    // higher, because these credits have no key and one whose answer was lost in the restart may
    // still be stored.
    EXPECT_GE(balance, (answered.load() + 1) * 100);
    EXPECT_EQ(ledger, balance);
    Figure("PostgreSQL restart: ms from pg_ctl restart returning to the next answered credit", static_cast<double>(firstOk - back));
    Figure("PostgreSQL restart: credits answered during the run", static_cast<double>(answered.load()));
}

// PostgreSQL restarted with -m immediate (a crash: every connection cut, whatever was running)
// under 8 devices crediting one account, each with its own credit stream. Every credit that was
// not answered, or answered with a 5xx, is sent again with its key, stream and sequence until it
// gets a definite answer, as the game does. Afterwards the balance is exactly what the devices
// meant to credit.
TEST_P(Faults, PostgresImmediateRestartsUnderCreditsCountEachCreditOnce) {
    if (!Postgres()) GTEST_SKIP() << "PostgreSQL only";
    const char* restart = std::getenv("MATCH3_FAULT_PG_CRASH_RESTART");
    if (!restart) GTEST_SKIP() << "bench/fault_suite.sh sets MATCH3_FAULT_PG_CRASH_RESTART";
    const int restarts = std::getenv("MATCH3_FAULT_PG_RESTARTS") ? std::atoi(std::getenv("MATCH3_FAULT_PG_RESTARTS")) : 10;
    Start(R"({"creditCapPerDay": 1000000000, "creditCapPerRequest": 1000})");
    auto account = NewAccount(*client, "CRASHEDPG");
    struct Device {
        // The amounts meant and committedUnknownBeans are in hundredths of a bean; the others
        // count credits. Each thread writes only its own Device, and the totals are read after the
        // joins, so no lock is needed.
        long long meant = 0, credits = 0, unknownCredits = 0, committedUnknown = 0, committedUnknownBeans = 0, refused = 0;
        std::map<std::string, int> unknownAnswers;  // "503/5001", "no answer", ...
    };
    std::vector<Device> devices(8);
    std::atomic<bool> stop{false};
    auto started = Clock::now();
    std::vector<std::thread> load;
    for (std::size_t t = 0; t < devices.size(); ++t)
        load.emplace_back([&, t] {
            Device& d = devices[t];
            // A different seed for each device, so they do not all send the same amounts.
            std::mt19937 rng(static_cast<unsigned>(100 + t));
            char stream[33];
            // Drawn in separate declarations because the order in which function arguments are
            // evaluated is not fixed; inside the call the same seed could give another stream
            // name.
            unsigned r1 = static_cast<unsigned>(rng()), r2 = static_cast<unsigned>(rng()), r3 = static_cast<unsigned>(rng());
            // Four groups of eight hexadecimal digits make 32 characters, and the array's 33rd
            // holds the terminator. The last group is the thread number, so two devices cannot
            // share a stream whatever the draws.
            std::snprintf(stream, sizeof stream, "%08x%08x%08x%08x", r1, r2, r3, static_cast<unsigned>(t));
            TestClient c(server->port(), 10s);
            // The next sequence is used only when the one before has a definite answer. The stop
            // flag is looked at only between credits, so none is given up while its outcome is
            // unknown.
            for (long long sequence = 1; !stop; ++sequence) {
                long long amount = 1 + static_cast<long long>(rng() % 100000);  // 0.01 to 1000 beans
                std::string key = "crash-" + std::to_string(t) + "-" + std::to_string(sequence);
                std::vector<std::pair<std::string, std::string>> headers = {
                    {"Idempotency-Key", key}, {"Credit-Stream", stream}, {"Credit-Sequence", std::to_string(sequence)}};
                // The amount is kept as a whole number of hundredths, which adds up exactly, and
                // becomes a fraction only for the request: 12345 is sent as 123.45.
                json body = Params(account, {{"point", static_cast<double>(amount) / 100.0}});
                bool unknown = false;
                for (;;) {
                    auto r = c.Post("addpoint", body, headers);
                    auto j = r.json();
                    if (r.status == 200 && j.is_object() && j.value("status", "") == "success") break;
                    if (r.status >= 400 && r.status < 500) {  // definite: nothing was stored
                        ++d.refused;
                        // With the amount at 0 a refused credit adds nothing to meant or credits,
                        // so the final comparison still holds.
                        amount = 0;
                        break;
                    }
                    d.unknownAnswers[r.status == 0 ? std::string("no answer")
                                                   : std::to_string(r.status) + "/" + std::to_string(j.is_object() ? j.value("errorCode", 0) : 0)]++;
                    // Asked once, after the first uncertain answer and before the credit is sent
                    // again. After a resend the sequence would be reached in any case and would
                    // tell nothing about the first try.
                    if (!unknown) {
                        // Only to count: was it committed after all? The stream's sequence tells.
                        unknown = true;
                        for (;;) {
                            auto b = c.Post("user/balance", Params(account), {{"Credit-Stream", stream}});
                            if (b.status == 200) {
                                // If credit 7 went unanswered and the stream stands at 7, it was
                                // stored and only the answer was lost. At 6 it was not stored, and
                                // the resend will do it.
                                if (b.json()["data"].value("creditSequence", 0LL) >= sequence) {
                                    ++d.committedUnknown;
                                    d.committedUnknownBeans += amount;
                                }
                                break;
                            }
                            // The balance cannot be read while the database is down, so the
                            // question is repeated until it gets an answer.
                            std::this_thread::sleep_for(50ms);
                        }
                    }
                    std::this_thread::sleep_for(20ms);
                }
                d.meant += amount;
                // Both lines add a comparison or flag as 0 or 1: a refused credit is not counted
                // here, and one that was uncertain several times counts once below.
                d.credits += amount > 0;
                d.unknownCredits += unknown;
            }
        });
    std::mt19937 rng(11);
    std::this_thread::sleep_for(1s);
    for (int i = 0; i < restarts; ++i) {
        ASSERT_EQ(std::system(restart), 0);
        // Leaves 500 to 1,499 ms between restarts, so the devices get some credits through before
        // the next one.
        std::this_thread::sleep_for(std::chrono::milliseconds(500 + rng() % 1000));
    }
    stop = true;
    // Each device first finishes the credit it is working on, resends included, so after the joins
    // no outcome is open and the totals can be compared exactly.
    for (auto& t : load) t.join();
    Device all;
    for (const Device& d : devices) {
        all.meant += d.meant;
        all.credits += d.credits;
        all.unknownCredits += d.unknownCredits;
        all.committedUnknown += d.committedUnknown;
        all.committedUnknownBeans += d.committedUnknownBeans;
        all.refused += d.refused;
        for (const auto& [k, v] : d.unknownAnswers) all.unknownAnswers[k] += v;
    }
    auto [balance, ledger] = BalanceAndLedger(account.first);
    // Counting rows catches what the sums cannot, such as one credit lost and another of the same
    // amount stored twice.
    long long rows = Count("SELECT COUNT(*) FROM ledger l JOIN accounts a ON a.account_key = l.account_key WHERE a.id = ?", {account.first});
    EXPECT_EQ(all.refused, 0) << "no credit was refused";
    EXPECT_EQ(all.unknownAnswers.count("500/5000"), 0u) << "a failed credit is never answered as a failed read";
    // Keeps the case from passing without having tested anything: if no restart hit a credit in
    // flight, the exact balance would prove little.
    EXPECT_GT(all.unknownCredits, 0) << "the restarts hit credits in flight";
    EXPECT_EQ(balance, all.meant) << "exactly what the devices meant to credit";
    EXPECT_EQ(ledger, balance);
    EXPECT_EQ(rows, all.credits) << "one ledger row per credit";
    std::string answers;
    for (const auto& [k, v] : all.unknownAnswers) answers += k + " " + std::to_string(v) + ", ";
    const std::string name = "PostgreSQL restart -m immediate x" + std::to_string(restarts) + ", 8 devices: ";
    // Written with whole numbers so that no digit is rounded: 1205 hundredths give 12, then 0,
    // then 5, which reads 12.05.
    Figure(name + "credits meant / beans meant", std::to_string(all.credits) + " / " + std::to_string(all.meant / 100) + "." +
                                                     std::to_string(all.meant % 100 / 10) + std::to_string(all.meant % 10));
    Figure(name + "balance - meant (hundredths)", static_cast<double>(balance - all.meant));
    // Cuts the last comma and space. If there were no such answers, the length wraps round to a
    // huge number and substr returns the empty string.
    Figure(name + "answers that were not definite", answers.substr(0, answers.size() - 2));
    Figure(name + "credits with an unknown outcome / committed all the same", std::to_string(all.unknownCredits) + " / " +
                                                                                  std::to_string(all.committedUnknown));
    Figure(name + "beans a client dropping its key would have counted twice", static_cast<double>(all.committedUnknownBeans) / 100.0);
    Figure(name + "seconds", Ms(Clock::now() - started) / 1000);
}

TEST_P(Faults, TwoProcessesOnOnePostgresRedeemAndSettleExactlyOnce) {
    if (!Postgres()) GTEST_SKIP() << "PostgreSQL only";
    const char* settings = R"({"registrationsPerAddressPerHour": 0, "redemptionsPerPayoutNumberPerDay": 0, "creditCapPerDay": 100000})";
    Start(settings);
    ServerOptions second;
    second.settings = settings;
    // Both processes get the same database and the same settings, so whichever one a request
    // reaches applies the same limits.
    second.sharedDbUrl = server->dbUrl();
    ServerProcess other("postgresql", second);
    // Each account can pay out once; it asks twice through each process at the same moment.
    std::vector<std::pair<std::string, std::string>> accounts;
    for (int i = 0; i < 50; ++i) {
        auto a = NewAccount(*client, "TWOPROC" + std::to_string(100 + i));
        // Five credits of 1,000 points make exactly the 5,000 that one redemption asks for, so the
        // balance covers a single payout.
        for (int k = 0; k < 5; ++k) client->Post("addpoint", Params(a, {{"point", 1000}}));
        client->Post("user/updatepaymentoptions", Params(a, {{"paymentMethod", "bkash"}, {"paymentAccount", "01712345678"}}));
        accounts.push_back(a);
    }
    // Atomics cannot be copied or moved, so the vector gets its final size here and must not grow.
    std::vector<std::atomic<int>> wins(accounts.size());
    std::vector<std::thread> redeemers;
    for (std::size_t i = 0; i < accounts.size(); ++i)
        for (int k = 0; k < 4; ++k)
            redeemers.emplace_back([&, i, k] {
                // Tries 0 and 2 go to the first process, 1 and 3 to the second. A lock held only
                // inside one process would therefore not be enough to keep the payout single.
                TestClient c(k % 2 ? other.port() : server->port());
                if (c.Post("redeem", Params(accounts[i], {{"point", 5000}})).json().value("status", "") == "success") ++wins[i];
            });
    for (auto& t : redeemers) t.join();
    for (std::size_t i = 0; i < accounts.size(); ++i) EXPECT_EQ(wins[i].load(), 1) << accounts[i].second;

    // 1,000 pay/reject pairs of operator commands, run as the operator runs them.
    constexpr int kPairs = 1000;
    {
        auto db = server->Database();
        long long key = Server::AsInt((*db->QueryOne("SELECT account_key FROM accounts WHERE id = ?", {accounts[0].first}))[0]);
        // The pending redemptions are written straight into the table, in one transaction, and all
        // belong to the first account. That sets up the pairs without going through the redeem
        // endpoint's balance and limits.
        db->Exec("BEGIN");
        for (int i = 0; i < kPairs; ++i)
            db->Exec("INSERT INTO redemptions (public_id, account_key, points, amount, currency, payment_method, payment_account, "
                     "status, created_at) VALUES (?, ?, 100, 0.4, 'BDT', 'bkash', '01712345678', 'pending', 0)",
                     {"TXPAIR" + std::to_string(i), key});
        db->Exec("COMMIT");
    }
    std::vector<std::atomic<int>> settled(kPairs);
    std::atomic<int> rejected{0};
    std::vector<std::thread> operators;
    auto started = Clock::now();
    for (int t = 0; t < 8; ++t)
        for (bool pay : {true, false})
            operators.emplace_back([&, t, pay] {
                // The paying and the rejecting thread with the same t walk through the same
                // redemptions, t, t + 8, t + 16 and so on, so the two commands for one redemption
                // run at about the same time.
                for (int i = t; i < kPairs; i += 8) {
                    std::string out, tx = "TXPAIR" + std::to_string(i);
                    int rc = pay ? RunServerCommand({"admin", "pay", tx, "--sender", "01999999999", "--db", server->dbUrl()}, out)
                                 : RunServerCommand({"admin", "reject", tx, "--db", server->dbUrl()}, out);
                    // Exit status 0 means that this command settled the redemption. The loser of
                    // the pair must report something else, so each counter should end at exactly
                    // 1.
                    if (rc == 0) {
                        ++settled[static_cast<std::size_t>(i)];
                        if (!pay) ++rejected;
                    }
                }
            });
    for (auto& t : operators) t.join();
    int both = 0, none = 0;
    for (auto& s : settled) {
        both += s.load() > 1;
        none += s.load() == 0;
    }
    EXPECT_EQ(both, 0) << "never both paid and given back";
    EXPECT_EQ(none, 0);
    // A rejection gives points back, so this also checks that what came back is in the ledger as
    // well as in the balance.
    ExpectMoneyAddsUp();
    Figure("two processes: accounts redeeming 4 times at once, paid once", std::to_string(accounts.size()));
    Figure("admin pay/reject pairs (processes): both succeeded / neither / rejected",
           std::to_string(both) + " / " + std::to_string(none) + " / " + std::to_string(rejected.load()));
    Figure("admin pay/reject pairs seconds", Ms(Clock::now() - started) / 1000);
}

// ---------------------------------------------------------------------------------------------
// Logins: an unknown user costs what a wrong password costs, and a flood of unknown-user logins
// from one address leaves a real login from another fast.
TEST_P(Faults, LoginTimingAndAFloodOfUnknownUsers) {
    if (Postgres()) GTEST_SKIP() << "one store is enough for timing";
    // The trusted header lets one machine pose as many addresses, so the limit per address can be
    // tested from here. The lockout is set above the 300 wrong passwords that TIMEDUSER gets
    // below.
    Start(R"({"loginsPerAddressPerMinute": 30, "trustedProxyHeader": "X-Forwarded-For", "lockoutFailures": 1000})");
    NewAccount(*client, "TIMEDUSER");
    std::vector<double> unknown, wrong;
    // The two kinds of login take turns, so a change in the machine's load during the run falls on
    // both medians alike.
    for (int i = 0; i < 300; ++i) {
        std::vector<std::pair<std::string, std::string>> from = {{"X-Forwarded-For", "10.1." + std::to_string(i / 20) + ".1"}};
        auto t0 = Clock::now();
        client->Post("user/login", json{{"username", "NOSUCHUSER"}, {"password", "PASSWORD1"}}, from);
        unknown.push_back(Ms(Clock::now() - t0));
        t0 = Clock::now();
        client->Post("user/login", json{{"username", "TIMEDUSER"}, {"password", "WRONGPASS1"}}, from);
        wrong.push_back(Ms(Clock::now() - t0));
    }
    Figure("login tries of each kind", static_cast<double>(unknown.size()));
    Figure("login median ms: unknown user / wrong password", std::to_string(Median(unknown)) + " / " + std::to_string(Median(wrong)));
    // Only printed, with no bound checked. A value near 0 means the answer time does not tell
    // whether a user name exists.
    Figure("login median difference ms (unknown - wrong)", Median(unknown) - Median(wrong));

    std::atomic<int> refused{0};
    std::vector<std::thread> flood;
    // A starting gate: the threads are all created first and wait for it, so the logins arrive
    // together and not at the pace at which threads can be started.
    std::atomic<bool> go{false};
    for (int i = 0; i < 1000; ++i)
        flood.emplace_back([&] {
            TestClient c(server->port(), 60s);
            while (!go) std::this_thread::yield();
            auto r = c.Post("user/login", json{{"username", "NOBODY" + std::to_string(rand() % 100000)}, {"password", "PASSWORD1"}},
                            {{"X-Forwarded-For", "10.9.9.9"}});
            if (r.json().value("errorCode", 0) == 4290) ++refused;
        });
    go = true;
    // Lets the flood reach the server first, so the real login has to compete with it.
    std::this_thread::sleep_for(50ms);
    TestClient real(server->port(), 30s);
    auto t0 = Clock::now();
    // This address appears nowhere else in the case, so neither the flood nor the timing loop has
    // used up its allowance.
    auto r = real.Post("user/login", json{{"username", "TIMEDUSER"}, {"password", "PASSWORD1"}}, {{"X-Forwarded-For", "10.8.8.8"}});
    double realMs = Ms(Clock::now() - t0);
    for (auto& t : flood) t.join();
    EXPECT_EQ(r.json()["status"], "success");
    EXPECT_LT(realMs, 1000) << "a real login during the flood";
    Figure("flood of 1,000 unknown-user logins: refused by the address limit", refused.load());
    Figure("flood of 1,000 unknown-user logins: a real login from another address, ms", realMs);
}

TEST(FaultsMemory, ABurstOf500RegistrationsOnTwoCores) {
    ServerOptions o;
    o.cpus = {0, 1};
    o.settings = R"({"registrationsPerAddressPerHour": 0})";
    ServerProcess server("sqlite", o);
    std::atomic<int> ok{0}, busy{0}, other{0};
    std::vector<std::thread> burst;
    for (int i = 0; i < 500; ++i)
        burst.emplace_back([&, i] {
            // With 500 registrations at once some answers take long. The timeout is generous
            // because a request given up by the client has status 0 and would count as other,
            // which must stay 0.
            TestClient c(server.port(), 120s);
            auto r = c.Post("user/register", json{{"username", "BURST" + std::to_string(10000 + i)}, {"password", "PASSWORD1"}});
            if (r.status == 200) ++ok;
            else if (r.status == 503) ++busy;
            else ++other;
        });
    for (auto& t : burst) t.join();
    EXPECT_EQ(other.load(), 0);
    Figure("burst of 500 registrations on 2 cores: created / refused busy", std::to_string(ok.load()) + " / " + std::to_string(busy.load()));
    // The figure is in KiB, so dividing by 1024 gives the megabytes named in the label.
    Figure("burst of 500 registrations on 2 cores: peak memory MB", static_cast<double>(server.PeakRssKb()) / 1024.0);
}

SERVICE_SUITE(Faults);

}  // namespace
