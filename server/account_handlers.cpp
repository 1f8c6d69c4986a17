#include "server/account_handlers.hpp"

#include "server/field_checks.hpp"
#include "server/passwords.hpp"
#include "server/replies.hpp"

namespace Server {

namespace {
// The user name and password of a register or login body; false once it has answered a wrong type.
// A password may hold any character: only its hash is stored.
bool Credentials(Call& call, std::string& username, std::string& password) {
    if (!TextField(call.body, "username", username) || !TextField(call.body, "password", password)) {
        call.Answer(ErrorReply(400, 4000, "username and password must be texts"));
        return false;
    }
    if (HasControlByte(username)) {
        call.Answer(ErrorReply(400, 4000, "a text field holds a control character"));
        return false;
    }
    return true;
}

Reply Busy(const std::string& what) { return ErrorReply(503, 5031, "too many " + what + " at once; try again in a minute"); }

Reply AccountReply(const Account& a) { return LoginReply(a); }
}  // namespace

void AccountHandlers::Register(const std::shared_ptr<Call>& self) {
    Call& call = *self;
    std::string username, password;
    if (!Credentials(call, username, password)) return;
    if (!ValidName(username, 8, 64) || password.size() < 8 || password.size() > 128)
        return call.Answer(ErrorReply(400, 4011, "user name 8 to 64 printable characters, password 8 to 128"));
    call.Release();  // keeps the source address
    // The address's count and the name are checked before the costly hash is made.
    ledger_.CheckSignUp(username, self->request.source, [this, self, username, password](Result<SignUpCheck> checked) {
        if (auto* f = std::get_if<Reply>(&checked)) return self->Answer(*f);
        if (std::get<SignUpCheck>(checked) == SignUpCheck::TooMany)
            return self->Answer(ErrorReply(429, 4290, "too many sign-ups from this address; try again in an hour"));
        if (std::get<SignUpCheck>(checked) == SignUpCheck::Taken)
            return self->Answer(ErrorReply(409, 4012, "this user name is taken"));
        bool queued = hashing_.Post([this, self, username, password] {
            std::string hash;
            try {
                hash = HashPassword(password);
            } catch (const std::exception&) {
                return self->Answer(Busy("sign-ups"));  // no memory for the hash now
            }
            ledger_.CreateAccount(username, hash, [self](Result<Account> r) { AnswerWith(*self, std::move(r), AccountReply); });
        });
        if (!queued) self->Answer(Busy("sign-ups"));
    });
}

// An unknown user, a locked account and a wrong password get the same answer after the same
// work: the ledger's same two units, and one password verification.
void AccountHandlers::Login(const std::shared_ptr<Call>& self) {
    Call& call = *self;
    std::string username, password;
    if (!Credentials(call, username, password)) return;
    call.Release();  // keeps the source address
    ledger_.FindLogin(username, self->request.source, [this, self, username, password](Result<LoginTarget> found) {
        if (auto* f = std::get_if<Reply>(&found)) return self->Answer(*f);
        LoginTarget target = std::get<LoginTarget>(std::move(found));
        bool queued = hashing_.Post([this, self, username, password, target] {
            bool ok = VerifyPassword(target.key ? target.hash : DecoyHash(), password);
            ledger_.FinishLogin(target, username, self->request.source, ok, [self](Result<LoginOutcome> r) {
                AnswerWith(*self, std::move(r), [](const LoginOutcome& o) {
                    return o.ok ? LoginReply(o.account) : ErrorReply(401, 4009, "wrong user name or password");
                });
            });
        });
        if (!queued) self->Answer(Busy("logins"));
    });
}

}  // namespace Server
