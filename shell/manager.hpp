#pragma once
// Match3::Manager: the first-run bootstrap (its creation step) and the random credentials that
// prefill the login panel for a player who is not signed in.
#include <array>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

/// How one device token is made: its letter and the half-open range [min, max) of its number.
struct DeviceTokenRange {
    char letter = 'A';
    int min = 100, max = 1000;
};

class Manager : public Component {
public:
    /// Tokens a to f; settings shared with the backend, copied in by the scene.
    std::array<DeviceTokenRange, 6> deviceTokenRanges{};
    ObjectRef loginUI;          // the login panel (scene)
    Ref<InputField> username;   // its user-name field (scene)
    Ref<InputField> password;   // its password field (scene)

    /// `length` symbols drawn uniformly from "ABCDEFGHJKLMNPQRSTUVWXY123456789" with the
    /// operating system's generator (the values are credentials).
    std::string RandomString(int length);

    /// MD5 (RFC 1321) of the text's bytes as 32 lowercase hexadecimal digits.
    static std::string CreateMD5(const std::string& input);

    void Awake() override;
    /// Fills the login panel with a new offered account and shows it.
    void OfferAccount();
    /// Whether the player typed both a user name and a password of their own (neither is the
    /// offered one): a returning player's, to log in with; otherwise the form registers.
    bool PlayerTypedAccount() const;
    /// The six device tokens, made on the first scene start after installation only.
    void Start() override;

private:
    // The symbols are drawn from SecureRandom; this class keeps no generator of its own.
    std::string offeredUsername_, offeredPassword_;
};

}  // namespace Match3
