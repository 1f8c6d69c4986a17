// The device's side of the crediting without a screen: what the next credit sends, and what a
// credit or a balance read leaves in the two balances and the pending-credit file.
#include <gtest/gtest.h>

#include "account/credit_book.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using Match3::CreditBook;
using Match3::PendingCredit;
using Match3::PendingCreditFile;
namespace PrefKeys = Match3::PrefKeys;

// Walks one kept credit through its life: made on request, repeated while unanswered, dropped when
// a different account asks. The arguments of NextCredit are the account, whether a new credit is
// wanted, and the most one request may carry.
TEST(CreditBook, TheNextCreditIsKeptBeforeItGoesAndOnlyForItsOwnAccount) {
    TempDir dir;
    PreferenceStore prefs;
    PendingCreditFile pending(dir.path() / "pending_credit.json");
    CreditBook book(prefs, pending);
    // More than the cap of 1500 used below, so the credit takes 1500 of the 2000.
    prefs.SetFloat(PrefKeys::kDiamondPointSaved, 2000.0f);

    EXPECT_FALSE(book.NextCredit("PLAYER01", false, 1500)) << "nothing is sent unless asked";
    auto credit = book.NextCredit("PLAYER01", true, 1500);
    ASSERT_TRUE(credit);
    EXPECT_EQ(credit->amount, 1500.0f) << "the per-request cap";
    EXPECT_EQ(credit->sequence, 1);
    // A second object on the same path reads what is on disk, so a credit held only in memory
    // would not pass.
    auto kept = PendingCreditFile(dir.path() / "pending_credit.json").Load();
    ASSERT_TRUE(kept) << "written before it is sent";
    EXPECT_EQ(kept->key, credit->key);

    auto again = book.NextCredit("PLAYER01", true, 1500);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->key, credit->key) << "an unanswered credit is sent again with its key";

    // Passing false keeps a new credit for PLAYER02 from hiding whether the old one was dropped.
    auto other = book.NextCredit("PLAYER02", false, 1500);
    EXPECT_FALSE(other) << "another account's kept credit is dropped, and nothing new was asked for";
    EXPECT_FALSE(pending.Load());
}

TEST(CreditBook, AnAnsweredCreditAndABalanceReadSetBothBalances) {
    TempDir dir;
    PreferenceStore prefs;
    PendingCreditFile pending(dir.path() / "pending_credit.json");
    CreditBook book(prefs, pending);
    prefs.SetFloat(PrefKeys::kDiamondPointSaved, 1300.5f);
    auto credit = book.NextCredit("PLAYER01", true, 1500);
    ASSERT_TRUE(credit);
    prefs.SetFloat(PrefKeys::kDiamondPointSaved, 1310.5f);  // a video while the credit was on its way
    // Finish takes the credited amount off the present unsent balance, 1310.5 - 1300.5 = 10, and
    // the shown balance becomes the service's 5000 plus those 10.
    book.Finish(*credit, 5000.0f, 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat(PrefKeys::kDiamondPointSaved), 10.0f) << "what was earned meanwhile stays unsent";
    EXPECT_FLOAT_EQ(prefs.GetFloat(PrefKeys::kDiamondPoint), 5010.0f);
    EXPECT_FALSE(pending.Load()) << "the key goes once the balances are stored";

    // A credit whose answer was lost, found in the service's balance by its sequence.
    auto lost = book.NextCredit("PLAYER01", true, 1500);
    ASSERT_TRUE(lost);
    Protocol::DataInLoginResponse data;
    data.point = 5010.0f;
    data.serveAds = 1;
    // One below the kept credit's sequence: the service has not counted it, so its 10 beans stay
    // unsent and come on top, 5010 + 10 = 5020.
    data.creditSequence = lost->sequence - 1;
    EXPECT_FALSE(book.ApplyBalance(data, "PLAYER01")) << "not yet in the service's balance";
    EXPECT_TRUE(pending.Load());
    EXPECT_FLOAT_EQ(prefs.GetFloat(PrefKeys::kDiamondPoint), 5020.0f) << "the service's balance and the unsent";
    // With the sequences equal, the 5010 already holds the credit. Its 10 beans leave the unsent
    // balance, 10 - 10 = 0, and adding them again would count them twice.
    data.creditSequence = lost->sequence;
    EXPECT_TRUE(book.ApplyBalance(data, "PLAYER01"));
    EXPECT_FALSE(pending.Load());
    EXPECT_FLOAT_EQ(prefs.GetFloat(PrefKeys::kDiamondPointSaved), 0.0f);
    EXPECT_FLOAT_EQ(prefs.GetFloat(PrefKeys::kDiamondPoint), 5010.0f);
}

}  // namespace
