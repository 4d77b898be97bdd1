// Which values are asked for a job held for authentication, in which order, and how often.

#include "platform/network/job_credentials.h"
#include "platform/network/print_network.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using network::CredentialField;
using testing_support::PrintTo;

// One row: the keywords a queue gives and the fields that must be asked for them, compared in
// order.
struct FieldsCase {
  const char* name;
  QStringList keywords;  // the queue's auth-info-required
  std::vector<CredentialField> fields;
};

class CredentialFields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(CredentialFields, FollowTheServersKeywordsInItsOrder) {
  EXPECT_EQ(network::CredentialFields(GetParam().keywords, QStringLiteral("jsmith")), GetParam().fields);
}

// The expected fields, each with its keyword, label, starting value and whether it is masked. The
// value "jsmith" has to match the user name the test above passes in; the other two start empty.
const CredentialField kUser{"username", "&User name:", "jsmith", false};
const CredentialField kPassword{"password", "&Password:", "", true};
const CredentialField kDomain{"domain", "&Domain:", "", false};

// An empty list and "none" both fall back to user name and password, while "negotiate" gives no
// fields at all. A keyword without a label of its own is labelled with itself and a colon, so
// "pin" becomes "pin:".
INSTANTIATE_TEST_SUITE_P(
    Keywords, CredentialFields,
    ::testing::Values(
        FieldsCase{"UserNameAndPassword", {"username", "password"}, {kUser, kPassword}},
        FieldsCase{"NoneNamedMeansUserNameAndPassword", {}, {kUser, kPassword}},
        FieldsCase{"NoneSaidMeansTheSame", {"none"}, {kUser, kPassword}},
        FieldsCase{"DomainFirstAsTheServerOrdersIt", {"domain", "username", "password"}, {kDomain, kUser, kPassword}},
        FieldsCase{"PasswordAlone", {"password"}, {kPassword}},
        FieldsCase{"AKerberosTicketAsksNothing", {"negotiate"}, {}},
        FieldsCase{"AnUnknownValueIsMasked", {"username", "pin"}, {kUser, {"pin", "pin:", "", true}}}),
    testing_support::RowName());

// The question and answer of GiveCredentials, with the user's answers and the server's verdicts
// scripted.
class GivingCredentials : public ::testing::Test {
 protected:
  // Runs the exchange against the script: the first callback plays the user, the second the
  // server, and both record what they were given. The server, queue and job named in the request
  // are what the failure messages are checked for.
  bool Give(std::vector<CredentialField> fields) {
    const network::CredentialsRequest request{"srv", "Q1", "7 (Payslips)", std::move(fields)};
    return network::GiveCredentials(
        request,
        [&](const network::CredentialsRequest& question) -> std::optional<std::vector<CredentialField>> {
          asked.push_back(question);
          // No answers left means the user cancels. The question is recorded before this, so a
          // cancelled one counts in asked too.
          if (typed.empty()) return std::nullopt;
          std::vector<CredentialField> answer = question.fields;
          // Each scripted answer needs a string for every field asked, in the order of the fields.
          for (std::size_t at = 0; at < answer.size(); ++at)
            answer[at].value = typed.front()[static_cast<qsizetype>(at)];
          typed.pop_front();
          return answer;
        },
        [&](const std::vector<CredentialField>& given) {
          QStringList values;
          for (const CredentialField& field : given) values << field.value;
          sent << values.join(QLatin1Char(','));
          // A verdict must be scripted for every sending, as front() on an empty deque is
          // undefined.
          const bool taken = verdicts.front();
          verdicts.pop_front();
          return taken;
        });
  }
  QString Failure(std::vector<CredentialField> fields) {
    try {
      Give(std::move(fields));
    } catch (const network::Failure& failure) {
      return failure.Message();
    }
    // Reached when nothing was thrown; the empty string then fails the comparison with the
    // expected message.
    return {};
  }

  std::deque<QStringList> typed;  // what the user types, question by question
  std::deque<bool> verdicts;      // whether the server takes each sending
  std::vector<network::CredentialsRequest> asked;
  QStringList sent;
};

TEST_F(GivingCredentials, TakenAtOnceAsksOnce) {
  typed = {{"jsmith", "pw"}};
  verdicts = {true};
  EXPECT_TRUE(Give({kUser, kPassword}));
  EXPECT_EQ(sent, QStringList{"jsmith,pw"});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].attempt, 1);
}

// The second question offers "other", as typed, and no longer the "jsmith" of kUser.
TEST_F(GivingCredentials, ARefusalAsksAgainOfferingWhatWasTypedButNeverThePassword) {
  typed = {{"other", "wrong"}, {"other", "pw"}};
  verdicts = {false, true};
  EXPECT_TRUE(Give({kUser, kPassword}));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].attempt, 2);
  EXPECT_EQ(asked[1].fields[0].value, "other");
  EXPECT_EQ(asked[1].fields[1].value, "");
}

// A fourth answer and verdict are scripted though three are used, so that a fourth attempt would
// show in the counts instead of running the script dry.
TEST_F(GivingCredentials, ThreeRefusalsAreFinal) {
  typed = {{"a", "1"}, {"a", "2"}, {"a", "3"}, {"a", "4"}};
  verdicts = {false, false, false, false};
  EXPECT_EQ(Failure({kUser, kPassword}), "The print server srv refused the credentials for job 7 (Payslips) 3 times.");
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(sent.size(), 3);
}

// The one answer is refused, and the second question finds none left: two questions, one sending.
TEST_F(GivingCredentials, CancelGivesNothingAndSendsNothingMore) {
  typed = {{"a", "1"}};
  verdicts = {false};
  EXPECT_FALSE(Give({kUser, kPassword}));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(sent.size(), 1);
}

// With no fields the sent values join to an empty string, so the list holding one "" means one
// sending, not none.
TEST_F(GivingCredentials, AKerberosTicketIsSentOnceWithoutAQuestion) {
  verdicts = {false};
  EXPECT_EQ(Failure({}), "The print server srv refused your Kerberos ticket for job 7 (Payslips).");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(sent, QStringList{""});
}

// Both values go, the unmasked user name included, while the keyword stays. The fields are copies,
// so the shared constants keep theirs.
TEST(CredentialValues, AreWipedInPlace) {
  std::vector<CredentialField> fields{kUser, kPassword};
  fields[1].value = QStringLiteral("secret");
  network::WipeValues(fields);
  EXPECT_TRUE(fields[0].value.isEmpty());
  EXPECT_TRUE(fields[1].value.isEmpty());
  EXPECT_EQ(fields[1].keyword, "password");
}

}  // namespace
