// A simulated printer that wants credentials: what it asks, the password it takes, and the demo's.

#include "platform/network/job_credentials.h"
#include "platform/network/job_status.h"
#include "platform/network/state_reasons.h"
#include "platform/simnet/sim_loader.h"
#include "platform/simnet/sim_printing.h"
#include "tests/support/fixture_network.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using testing_support::MakeJob;

// Plays the user and the print server in the exchange that frees a job held for credentials.
// AuthenticateJob calls the installed prompt with the fields the queue wants, the prompt answers
// from a prepared list of passwords, and the queue compares the answer with its own password. The
// tests follow the outcomes: freed, refused, cancelled, released meanwhile, or failed before any
// question. The prompt is shared by the whole program, so whoever sets it must also clear it. The
// last two tests cover the live network and the demo.
const QString kQueue = QStringLiteral("NDS:\\\\T\\ACME\\LOCKED");

// Gives the job both marks of such a hold, the state reason and the hold-until value.
network::Job HeldForAuthentication(const QString& id) {
  network::Job job = MakeJob(id, {}, "Payslips", network::status::kUserHold, network::kUserHold);
  job.details.Edit().stateReasons = {QStringLiteral("cups-held-for-authentication")};
  job.details.Edit().holdUntil = QStringLiteral("auth-info-required");
  return job;
}

class SimulatedAuthentication : public ::testing::Test {
 protected:
  SimulatedAuthentication() {
    simnet::SimQueue& queue = net.AddQueue(kQueue);
    queue.authInfoRequired = {"username", "password"};
    queue.password = "demo";
    queue.jobs = {HeldForAuthentication("1")};
    // Each question is recorded and takes the next password from the list. An empty list answers
    // with nothing, which stands for the user's cancel.
    network::SetCredentialsPrompt(
        [this](const network::CredentialsRequest& request) -> std::optional<std::vector<network::CredentialField>> {
          asked.push_back(request);
          if (passwords.empty()) return std::nullopt;
          std::vector<network::CredentialField> given = request.fields;
          // Only the last field, the password, is filled in; the user name goes back as it was
          // offered.
          given.back().value = passwords.front();
          passwords.pop_front();
          return given;
        });
  }
  // The prompt holds a pointer to this fixture and would outlive it if it were not cleared here.
  ~SimulatedAuthentication() override { network::SetCredentialsPrompt(nullptr); }
  const network::Job& Job() { return net.FindQueue(kQueue)->jobs.front(); }
  // Gives the message of the failure raised, or an empty string when there was none. The result of
  // AuthenticateJob is dropped, so success and cancel look the same here.
  QString Failure() {
    try {
      net.AuthenticateJob(kQueue, "1");
    } catch (const network::Failure& failure) {
      return failure.Message();
    }
    return {};
  }

  simnet::SimNetwork net;
  std::deque<QString> passwords;  // the user's answers, question by question
  std::vector<network::CredentialsRequest> asked;
};

// The wrong password leads to a second question, numbered as attempt 2, and "demo" then frees the
// job. The first question already offers the login name as the user name.
TEST_F(SimulatedAuthentication, TheRightPasswordLetsTheJobPrint) {
  passwords = {"wrong", "demo"};
  EXPECT_TRUE(net.AuthenticateJob(kQueue, "1"));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].job, "1 (Payslips)");
  EXPECT_EQ(asked[0].fields[0].value, network::LoginName());
  EXPECT_EQ(asked[1].attempt, 2);
  EXPECT_EQ(Job().details->status, network::status::kReady);
  EXPECT_FALSE(network::HeldForAuthentication(Job()));
}

TEST_F(SimulatedAuthentication, ThreeWrongPasswordsAreRefusedAndTheJobStaysHeld) {
  passwords = {"a", "b", "c"};
  EXPECT_EQ(Failure(), "The print server T refused the credentials for job 1 (Payslips) 3 times.");
  EXPECT_TRUE(network::HeldForAuthentication(Job()));
}

// No passwords are prepared, so the first question is cancelled. That returns false and raises no
// failure.
TEST_F(SimulatedAuthentication, CancelLeavesTheJobHeld) {
  EXPECT_FALSE(net.AuthenticateJob(kQueue, "1"));
  EXPECT_TRUE(network::HeldForAuthentication(Job()));
}

// The prompt itself releases the job and clears both marks before it answers. Even the right
// password must then fail, so the hold has to be checked again after the answer and not only
// before the question.
TEST_F(SimulatedAuthentication, AJobReleasedWhileTheQuestionIsOpenIsNoLongerHeld) {
  network::SetCredentialsPrompt([this](const network::CredentialsRequest& request) {
    net.ResumeJob(kQueue, "1");
    net.FindQueue(kQueue)->jobs.front().details.Edit().holdUntil.clear();
    net.FindQueue(kQueue)->jobs.front().details.Edit().stateReasons.clear();
    std::vector<network::CredentialField> given = request.fields;
    given.back().value = "demo";
    return std::optional(given);
  });
  EXPECT_EQ(Failure(), network::NoLongerHeldText("1 (Payslips)"));
}

TEST_F(SimulatedAuthentication, APrinterThatWantsATicketFindsNone) {
  net.FindQueue(kQueue)->authInfoRequired = {"negotiate"};
  EXPECT_EQ(Failure(), network::NoTicketText("T"));
  // The failure comes before any question, as a ticket is nothing the user could type in.
  EXPECT_TRUE(asked.empty());
}

TEST(LiveAuthentication, JobsOfAPrinterThatWantsCredentialsWaitForThemThenPrint) {
  auto still = std::make_unique<simnet::SimNetwork>();
  simnet::SimQueue& queue = still->AddQueue(kQueue);
  queue.password = "demo";
  queue.accepting = false;
  queue.jobs = {MakeJob("1", {}, "a")};
  simnet::LiveNetwork live(std::move(still), 1000000);
  live.Beat();
  // Looked up through the live network, since the still one was handed over to it. The first beat
  // has already turned the plain job into a held one.
  network::Job& job = live.FindQueue(kQueue)->jobs.front();
  EXPECT_TRUE(network::HeldForAuthentication(job));
  network::SetCredentialsPrompt([](const network::CredentialsRequest& request) {
    std::vector<network::CredentialField> given = request.fields;
    given.back().value = "demo";
    return std::optional(given);
  });
  EXPECT_TRUE(live.AuthenticateJob(kQueue, "1"));
  // No fixture clears the prompt in this test, so it is done by hand.
  network::SetCredentialsPrompt(nullptr);
  // The freed job starts printing with the next beat. The check looks the job up again instead of
  // using the reference taken before that beat.
  live.Beat();
  EXPECT_EQ(live.FindQueue(kQueue)->jobs.front().details->status, network::status::kPrinting);
}

TEST(DemoAuthentication, TheDemoHasAJobHeldForAuthenticationOnAQueueThatWantsCredentials) {
  const auto demo = simnet::OpenDemoNetwork();
  ASSERT_TRUE(demo);
  const QString payroll = QStringLiteral("NDS:\\\\ACME_TREE\\ACME\\PAYROLL_Q");
  const network::JobsRead jobs = demo->Jobs(payroll, network::Reading::Kept);
  ASSERT_FALSE(jobs->empty());
  EXPECT_TRUE(network::HeldForAuthentication(jobs->front()));
  // The password and the wanted fields belong to the simulated queue, so the test needs the
  // simulated network behind the general interface.
  auto* sim = dynamic_cast<simnet::SimNetwork*>(demo.get());
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(sim->FindQueue(payroll)->authInfoRequired, (QStringList{"username", "password"}));
  EXPECT_EQ(sim->FindQueue(payroll)->password, "demo");
}

}  // namespace
