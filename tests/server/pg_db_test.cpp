// A statement with its BEGIN and COMMIT sent in one round trip: what it says about a failure
// (rolled back before the statement ended, or at the commit) is what the credit lanes rely on,
// and the connection must be left ready for the next statement either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/pg_db.hpp"
#include "tests/server/server_fixture.hpp"

namespace {

TEST(PgDbQueryCommitted, TellsARolledBackStatementFromAFailedCommitAndLeavesTheConnectionReady) {
    if (!ServerProcess::PostgresAvailable()) GTEST_SKIP() << "set MATCH3_TEST_POSTGRES_URL (tools/test.sh does)";
    std::string url = NewPostgresDatabase();
    Server::PgDb db(url, 10000, 60000), other(url, 10000, 60000);
    db.Exec("CREATE TABLE t (v BIGINT NOT NULL)");
    // A value of 13 fails at once, 666 only when its transaction commits.
    db.Exec("CREATE FUNCTION refuse_13() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.v = 13 THEN "
            "RAISE EXCEPTION 'refused at once'; END IF; RETURN NULL; END $$");
    db.Exec("CREATE FUNCTION refuse_666() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.v = 666 THEN "
            "RAISE EXCEPTION 'refused at the commit'; END IF; RETURN NULL; END $$");
    db.Exec("CREATE TRIGGER at_once AFTER INSERT ON t FOR EACH ROW EXECUTE FUNCTION refuse_13()");
    db.Exec("CREATE CONSTRAINT TRIGGER at_commit AFTER INSERT ON t DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
            "EXECUTE FUNCTION refuse_666()");
    const char* insert = "INSERT INTO t (v) SELECT x FROM unnest(?::bigint[]) AS x RETURNING v";

    struct Case {
        const char* name;
        const char* values;
        bool fails;
        bool ran;  // what a failure says: the statement had ended (so the commit failed)
    } cases[] = {
        {"committed", "{1,2}", false, true},
        {"failed in the statement", "{3,13}", true, false},
        {"failed at the commit", "{4,666}", true, true},
        {"committed after both failures", "{5}", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = !c.ran;
        std::vector<Server::Row> rows;
        bool failed = false;
        try {
            rows = db.QueryCommitted(insert, {std::string(c.values)}, ran);
        } catch (const Server::DbError& e) {
            failed = true;
            EXPECT_FALSE(e.connectionLost) << e.what();
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(ran, c.ran);
        EXPECT_TRUE(db.Usable());
        if (!c.fails) {
            EXPECT_FALSE(rows.empty());
        }
        // No transaction is left open on the connection: a plain statement runs, and what it
        // sees, another connection sees too.
        auto mine = db.QueryOne("SELECT count(*), COALESCE(sum(v), 0) FROM t");
        auto theirs = other.QueryOne("SELECT count(*), COALESCE(sum(v), 0) FROM t");
        ASSERT_TRUE(mine && theirs);
        EXPECT_EQ(Server::AsInt((*mine)[0]), Server::AsInt((*theirs)[0]));
        EXPECT_EQ(Server::AsInt((*mine)[1]), Server::AsInt((*theirs)[1]));
    }
    auto kept = other.QueryOne("SELECT count(*), sum(v) FROM t");
    ASSERT_TRUE(kept);
    EXPECT_EQ(Server::AsInt((*kept)[0]), 3);  // 1, 2 and 5: nothing of the failed ones
    EXPECT_EQ(Server::AsInt((*kept)[1]), 8);
}

}  // namespace
