#include "server/pg_credit_functions.hpp"

namespace Server {

namespace {

// A credit on PostgreSQL in one round trip: the account row locked, a credit of its stream's
// sequence counted before answered with the balance now, a replay answered from its key, the
// daily cap, the balance, the ledger, the stream's sequence and the key, all in one statement (a
// function call is atomic by itself). Refusals are errors of their own SQLSTATE, which roll it
// all back. p_stream '' is a credit without a stream.
// Every row these functions read is found by its key. A session keeps its plans, made when it
// first ran them: a table then nearly empty (the replay keys after a quiet spell) would be read
// from end to end by every later call, however large it grew meanwhile (a keyed credit fell from
// 25,000 to 3,000 a second that way), so the functions run with sequential scans off.
const char* const kPgCredit = R"sql(
CREATE OR REPLACE FUNCTION m3_credit(p_id TEXT, p_username TEXT, p_amount BIGINT, p_day TEXT, p_cap BIGINT, p_now BIGINT,
                                     p_key TEXT, p_hash TEXT, p_since BIGINT, p_stream TEXT, p_sequence BIGINT)
RETURNS TABLE (o_key BIGINT, o_id TEXT, o_number TEXT, o_username TEXT, o_email TEXT, o_method TEXT, o_account TEXT,
               o_balance BIGINT, o_serve_ads INTEGER, o_sequence BIGINT)
LANGUAGE plpgsql SET enable_seqscan = off AS $$
DECLARE
    a accounts%ROWTYPE;
    r idempotency%ROWTYPE;
    v_balance BIGINT;
    v_last BIGINT := 0;
BEGIN
    SELECT * INTO a FROM accounts WHERE id = p_id AND username = p_username FOR UPDATE;
    IF NOT FOUND THEN RAISE EXCEPTION 'unknown account' USING ERRCODE = 'M3006'; END IF;
    IF p_stream <> '' THEN
        SELECT s.last_sequence INTO v_last FROM credit_streams s WHERE s.account_key = a.account_key AND s.stream = p_stream;
        IF NOT FOUND THEN v_last := 0; END IF;
        IF p_sequence <= v_last THEN
            RETURN QUERY SELECT a.account_key, a.id, a.account_number, a.username, a.email, a.payment_method,
                a.payment_account, b.balance, a.serve_ads, v_last FROM balances b WHERE b.account_key = a.account_key;
            RETURN;
        END IF;
    END IF;
    IF p_key <> '' THEN
        SELECT * INTO r FROM idempotency i WHERE i.account_key = a.account_key AND i.endpoint = 'addpoint'
            AND i.idem_key = p_key AND i.created_at > p_since;
        IF FOUND THEN
            IF r.body_hash <> p_hash THEN RAISE EXCEPTION 'key reused' USING ERRCODE = 'M3090'; END IF;
            RETURN QUERY SELECT a.account_key, a.id, a.account_number, a.username, a.email, a.payment_method,
                a.payment_account, r.balance, r.serve_ads, v_last;
            RETURN;
        END IF;
    END IF;
    INSERT INTO daily_credits AS d (epoch_day, account_key, total) VALUES (p_day::date - DATE '1970-01-01', a.account_key, p_amount)
        ON CONFLICT (epoch_day, account_key) DO UPDATE SET total = d.total + excluded.total WHERE d.total + excluded.total <= p_cap;
    IF NOT FOUND THEN RAISE EXCEPTION 'daily cap' USING ERRCODE = 'M3052'; END IF;
    UPDATE balances SET balance = balance + p_amount WHERE account_key = a.account_key RETURNING balance INTO v_balance;
    INSERT INTO ledger (account_key, kind, amount, day, created_at) VALUES (a.account_key, 'credit', p_amount, p_day, p_now);
    IF p_stream <> '' THEN
        INSERT INTO credit_streams AS s (account_key, stream, last_sequence) VALUES (a.account_key, p_stream, p_sequence)
            ON CONFLICT (account_key, stream) DO UPDATE SET last_sequence = excluded.last_sequence;
        v_last := p_sequence;
    END IF;
    IF p_key <> '' THEN
        INSERT INTO idempotency AS i (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at)
            VALUES (a.account_key, 'addpoint', p_key, p_hash, v_balance, a.serve_ads, p_now)
            ON CONFLICT (account_key, endpoint, idem_key) DO UPDATE SET body_hash = excluded.body_hash,
                balance = excluded.balance, serve_ads = excluded.serve_ads, created_at = excluded.created_at;
    END IF;
    RETURN QUERY SELECT a.account_key, a.id, a.account_number, a.username, a.email, a.payment_method, a.payment_account,
        v_balance, a.serve_ads, v_last;
END
$$;
)sql";

// Many credits in one statement, in the order given, with one row for each: o_state '' when it
// was made (or counted before), else why it was refused (m3_credit's codes), in which case it
// changed nothing, so that the others stand without a savepoint each (a savepoint that writes
// costs about as much as the credit itself). The credits of one account (id and user name) must
// come next to each other: its balance and day's total are read once for them,
// kept here meanwhile; the ledger rows, the balances and the day's totals of the whole group are
// written by one statement each at the end. The replay keys and the stream sequences are written
// at once, so that a later credit of the same group sees them. Any other error fails the whole
// statement; the caller then runs the credits one by one.
const char* const kPgCredits = R"sql(
CREATE OR REPLACE FUNCTION m3_credits(p_id TEXT[], p_username TEXT[], p_amount BIGINT[], p_day TEXT, p_cap BIGINT[],
                                      p_now BIGINT, p_key TEXT[], p_hash TEXT[], p_since BIGINT, p_stream TEXT[],
                                      p_sequence BIGINT[])
RETURNS TABLE (o_index INTEGER, o_state TEXT, o_key BIGINT, o_id TEXT, o_number TEXT, o_username TEXT, o_email TEXT,
               o_method TEXT, o_account TEXT, o_balance BIGINT, o_serve_ads INTEGER, o_sequence BIGINT)
LANGUAGE plpgsql SET enable_seqscan = off AS $$
DECLARE
    r idempotency%ROWTYPE;
    v_key BIGINT;
    v_serve_ads INTEGER;
    v_day BIGINT := p_day::date - DATE '1970-01-01';
    v_found BOOLEAN := false;
    v_id TEXT;
    v_name TEXT;
    v_balance BIGINT;
    v_total BIGINT;
    v_last BIGINT;
    l_accounts BIGINT[] := '{}';
    l_amounts BIGINT[] := '{}';
    -- The group's accounts with their balances and the day's totals, read by one statement in
    -- the order the credits come (by id, then user name, byte by byte), walked beside them.
    c_accounts CURSOR FOR SELECT a.account_key, a.id, a.account_number, a.username, a.email, a.payment_method,
            a.payment_account, a.serve_ads, b.balance, COALESCE(d.total, 0) AS total
        FROM accounts a JOIN balances b ON b.account_key = a.account_key
        LEFT JOIN daily_credits d ON d.epoch_day = v_day AND d.account_key = a.account_key
        WHERE a.id = ANY (p_id) ORDER BY a.id COLLATE "C", a.username COLLATE "C";
    v_row RECORD;
    v_more BOOLEAN;
BEGIN
    -- The group's accounts are locked first, all in one statement, in the order of their ids (as
    -- every group locks them: two lanes never wait for each other in a circle), and read only
    -- after, by statements of their own. A statement that waited for a row lock sees the newest
    -- version of the locked row but the joined rows of other tables as they were before the wait:
    -- a credit behind a redeem of the same account would answer the balance from before it, and
    -- one behind another process's credit would check the day's cap against a stale total.
    PERFORM 1 FROM accounts a WHERE a.id = ANY (p_id) ORDER BY a.id COLLATE "C" FOR UPDATE;
    OPEN c_accounts;
    FETCH c_accounts INTO v_row;
    v_more := FOUND;
    FOR i IN 1 .. coalesce(array_length(p_id, 1), 0) LOOP
        IF v_id IS DISTINCT FROM p_id[i] OR v_name IS DISTINCT FROM p_username[i] THEN
            -- Every id read is one of the credits' (ids are unique), in their order: the row at
            -- hand is the last id's, or that of this id or a later one.
            IF v_more AND v_id IS DISTINCT FROM p_id[i] THEN
                IF v_row.id = v_id THEN
                    FETCH c_accounts INTO v_row;
                    v_more := FOUND;
                END IF;
            END IF;
            v_id := p_id[i];
            v_name := p_username[i];
            v_found := false;
            IF v_more THEN
                v_found := v_row.id = v_id AND v_row.username = v_name;
            END IF;
            IF v_found THEN
                v_key := v_row.account_key;
                o_id := v_row.id;
                o_number := v_row.account_number;
                o_username := v_row.username;
                o_email := v_row.email;
                o_method := v_row.payment_method;
                o_account := v_row.payment_account;
                v_serve_ads := v_row.serve_ads;
                v_balance := v_row.balance;
                v_total := v_row.total;
            END IF;
        END IF;
        o_index := i;
        o_state := '';
        IF NOT v_found THEN
            o_state := 'M3006';
            RETURN NEXT;
            CONTINUE;
        END IF;
        o_key := v_key;
        o_serve_ads := v_serve_ads;
        o_balance := v_balance;
        v_last := 0;
        IF p_stream[i] <> '' THEN
            SELECT s.last_sequence INTO v_last FROM credit_streams s WHERE s.account_key = v_key AND s.stream = p_stream[i];
            IF NOT FOUND THEN v_last := 0; END IF;
            IF p_sequence[i] <= v_last THEN
                o_sequence := v_last;
                RETURN NEXT;
                CONTINUE;
            END IF;
        END IF;
        o_sequence := v_last;
        IF p_key[i] <> '' THEN
            -- By the whole primary key, and the window checked here: a bound on created_at in the
            -- query could lead the planner to the index by age, every row of the window.
            SELECT * INTO r FROM idempotency x WHERE x.account_key = v_key AND x.endpoint = 'addpoint' AND x.idem_key = p_key[i];
            IF FOUND AND r.created_at > p_since THEN
                IF r.body_hash <> p_hash[i] THEN
                    o_state := 'M3090';
                ELSE
                    o_balance := r.balance;
                    o_serve_ads := r.serve_ads;
                END IF;
                RETURN NEXT;
                CONTINUE;
            END IF;
        END IF;
        IF v_total + p_amount[i] > p_cap[i] THEN
            o_state := 'M3052';
            RETURN NEXT;
            CONTINUE;
        END IF;
        v_total := v_total + p_amount[i];
        v_balance := v_balance + p_amount[i];
        l_accounts := l_accounts || v_key;
        l_amounts := l_amounts || p_amount[i];
        IF p_stream[i] <> '' THEN
            INSERT INTO credit_streams AS s (account_key, stream, last_sequence) VALUES (v_key, p_stream[i], p_sequence[i])
                ON CONFLICT (account_key, stream) DO UPDATE SET last_sequence = excluded.last_sequence;
            o_sequence := p_sequence[i];
        END IF;
        IF p_key[i] <> '' THEN
            INSERT INTO idempotency AS x (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at)
                VALUES (v_key, 'addpoint', p_key[i], p_hash[i], v_balance, v_serve_ads, p_now)
                ON CONFLICT (account_key, endpoint, idem_key) DO UPDATE SET body_hash = excluded.body_hash,
                    balance = excluded.balance, serve_ads = excluded.serve_ads, created_at = excluded.created_at;
        END IF;
        o_balance := v_balance;
        RETURN NEXT;
    END LOOP;
    CLOSE c_accounts;
    -- The balances by their key (= ANY): joined to the group alone, a small table of balances is
    -- read from end to end (a hash join) for every group.
    UPDATE balances b SET balance = b.balance + u.m
        FROM (SELECT t.k, sum(t.m)::BIGINT AS m FROM unnest(l_accounts, l_amounts) AS t(k, m) GROUP BY t.k) u
        WHERE b.account_key = u.k AND b.account_key = ANY (l_accounts);
    INSERT INTO daily_credits AS d (epoch_day, account_key, total)
        SELECT v_day, t.k, sum(t.m)::BIGINT FROM unnest(l_accounts, l_amounts) AS t(k, m) GROUP BY t.k
        ON CONFLICT (epoch_day, account_key) DO UPDATE SET total = d.total + excluded.total;
    INSERT INTO ledger (account_key, kind, amount, day, created_at)
        SELECT u.k, 'credit', u.m, p_day, p_now FROM unnest(l_accounts, l_amounts) AS u(k, m);
END
$$;
)sql";

}  // namespace

std::vector<const char*> PostgresCreditFunctions() { return {kPgCredit, kPgCredits}; }

}  // namespace Server
