// The call manager's registration commands against kamailio and sipp registrars: every line of the
// registration states.
#include "call_peer_fixture.h"
#include "peers/kamailio.h"
#include "sipp_scenarios.h"

#include <algorithm>

namespace {

TEST_F(CallManagerPeerTest, RegistrationWithDigestShowsTheBindingThenUnregisters) {
    // The registrar knows user ua1 with password secret.
    auto registrar = peers::Kamailio::start({{{"ua1", "secret"}}});
    ASSERT_TRUE(registrar);
    // The phone is stopped before the registrar settings change and started again afterwards.
    phone.calls.Stop();
    phone.settings.Registrar_IP = "127.0.0.1";
    phone.settings.Registrar_Port = registrar->port();
    phone.settings.Expire_Time = 120;
    // The credential joins realm, user and password with colons.
    phone.settings.Credential[0] = registrar->realm() + ":ua1:secret";
    phone.settings.CredentialCount = 1;
    ASSERT_EQ(phone.Start(), 0);

    ASSERT_EQ(phone.calls.Register(), 0);
    // The first wait is for the final line; by then the earlier state lines are already in the
    // list.
    ASSERT_TRUE(WaitLine("Registration done")) << registrar->log();
    EXPECT_TRUE(WaitLine("Now registering"));
    EXPECT_TRUE(WaitLine("Need authentication"));
    SettleDispatcher();
    // The line after "Registration done" is the binding the registrar holds.
    const Lines lines = phone.status.lines.Items();
    const auto done = std::find(lines.begin(), lines.end(), "Registration done");
    ASSERT_NE(done + 1, lines.end());
    EXPECT_NE(done[1].find("sip:ua1@127.0.0.1:" + std::to_string(port)), std::string::npos) << done[1];

    ASSERT_EQ(phone.calls.Unregister(), 0);
    // Unregister and query each end with one more "Registration done": the second and the third.
    ASSERT_TRUE(WaitLine("Registration done", 2)) << registrar->log();
    ASSERT_EQ(phone.calls.QueryRegistration(), 0);
    ASSERT_TRUE(WaitLine("Registration done", 3)) << registrar->log();
    // Every "Registration done" is followed by exactly one more line: a binding or "No Contact URLs".
    SettleDispatcher();
    const Lines after = phone.status.lines.Items();
    for (auto it = std::find(after.begin(), after.end(), "Registration done"); it != after.end();
         it = std::find(it + 1, after.end(), "Registration done")) {
        ASSERT_NE(it + 1, after.end());
        EXPECT_TRUE(it[1] == "No Contact URLs" || it[1].find("sip:") != std::string::npos) << it[1];
    }
}

TEST_F(CallManagerPeerTest, RefusedRegistrationIsReported) {
    // The peer answers every request with 403.
    auto registrar = AnswerPhone(scenarios::answerAnyWith(403, "Forbidden"));
    ASSERT_TRUE(registrar);
    phone.calls.Stop();
    phone.settings.Registrar_IP = "127.0.0.1";
    phone.settings.Registrar_Port = registrar->port();
    ASSERT_EQ(phone.Start(), 0);
    ASSERT_EQ(phone.calls.Register(), 0);
    // A 403 ends the registration with the fail line.
    EXPECT_TRUE(WaitLine("Registration fail")) << registrar->report();
    EXPECT_EQ(registrar->wait(), 0) << registrar->report();
}

} // namespace
