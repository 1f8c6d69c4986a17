#include "server/admin.hpp"

#include <chrono>
#include <ostream>

#include "server/api.hpp"

namespace Server {

int AdminPending(Store& store, std::ostream& out) {
    Reply r = store.Read([&](Db& db) {
        out << "transaction\tuser\tbeans\ttaka\tpayout number\n";
        for (const Row& row : db.Query("SELECT r.public_id, a.username, r.points, r.amount, r.payment_account FROM redemptions r "
                                       "JOIN accounts a ON a.id = r.account_id WHERE r.status = 'pending' ORDER BY r.seq")) {
            out << AsText(row[0]) << '\t' << AsText(row[1]) << '\t' << static_cast<double>(AsInt(row[2])) / 100.0 << '\t'
                << AsReal(row[3]) << '\t' << AsText(row[4]) << '\n';
        }
        return Reply{};
    });
    return r.http == 200 ? 0 : 1;
}

int AdminPay(Store& store, const std::string& txid, const std::string& sender, std::ostream& out, std::ostream& err) {
    Reply r = store.WriteAndWait([&](Db& db) {
        db.Exec("UPDATE redemptions SET status = 'paid', sender = ?, completed_at = ? WHERE public_id = ? AND status = 'pending'",
                {sender, NowText(), txid});
        if (db.Changes() != 1) throw Refusal{{404, "no pending redemption " + txid}};
        return Reply{200, txid + " paid"};
    });
    (r.http == 200 ? out : err) << r.body << '\n';
    return r.http == 200 ? 0 : 1;
}

int AdminReject(Store& store, const std::string& txid, std::ostream& out, std::ostream& err) {
    Reply r = store.WriteAndWait([&](Db& db) {
        auto row = db.QueryOne("SELECT account_id, points FROM redemptions WHERE public_id = ? AND status = 'pending'", {txid});
        if (!row) throw Refusal{{404, "no pending redemption " + txid}};
        std::string account = AsText((*row)[0]);
        long long points = AsInt((*row)[1]);
        db.Exec("UPDATE redemptions SET status = 'not_eligible' WHERE public_id = ?", {txid});
        db.Exec("UPDATE accounts SET balance = balance + ? WHERE id = ?", {points, account});
        long long now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        db.Exec("INSERT INTO ledger (account_id, kind, amount, day, reference, created_at) VALUES (?, 'refund', ?, ?, ?, ?)",
                {account, points, TodayUtc(), txid, now});
        return Reply{200, txid + " not eligible; the beans are back in the wallet"};
    });
    (r.http == 200 ? out : err) << r.body << '\n';
    return r.http == 200 ? 0 : 1;
}

}  // namespace Server
