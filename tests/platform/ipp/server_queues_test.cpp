// The print services of a printer's own IPP service, read from a Get-Printer-Attributes or
// Get-Printers answer built here in memory: where each is reached and what it offers, whatever
// else the printer sends.

#include "platform/ipp/server_queues.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Answer = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

// Builds an answer group by group. Printer returns the object itself, so calls chain, and each
// call adds one more printer after those already there.
class ServiceAnswer {
 public:
  ServiceAnswer() {
    ippAddString(answer_.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  }
  // A printer group, begun by a separator; an empty text leaves the attribute out.
  ServiceAnswer& Printer(const char* name, const char* uri, std::vector<int> operations = {}) {
    // The separator ends the group before it. Without it, printers added in a row would share one
    // group, as their attributes carry the same group tag.
    ippAddSeparator(answer_.get());
    if (*name) ippAddString(answer_.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name);
    if (*uri) ippAddString(answer_.get(), IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, uri);
    // With no operations the attribute is absent altogether, which stands for a printer that does
    // not say what it offers.
    if (!operations.empty())
      ippAddIntegers(answer_.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "operations-supported",
                     static_cast<int>(operations.size()), operations.data());
    return *this;
  }
  // The pointer is only lent: the answer is freed with this object, so the object must outlive its
  // use.
  ipp_t* Get() { return answer_.get(); }

 private:
  Answer answer_{ippNew(), &ippDelete};
};

TEST(PrintServices, AreReachedAtThePathOfTheirOwnUriWhateverHostItNames) {
  ServiceAnswer answer;
  answer.Printer("Eve", "ipp://eve.local:8631/ipp/print", {IPP_OP_GET_JOBS, IPP_OP_CANCEL_JOB});
  // The path given here equals the one in the printer's URI, so this case shows that host and port
  // are dropped, not which of the two paths wins.
  const auto services = ipp::ServicesOf(answer.Get(), "/ipp/print");
  ASSERT_EQ(services.size(), 1U);
  EXPECT_EQ(services[0].name, "Eve");
  EXPECT_EQ(services[0].path, "/ipp/print");
  EXPECT_STREQ(services[0].Resource("/admin/"), "/ipp/print") << "every request goes to the printer's own path";
  EXPECT_TRUE(services[0].Offers(IPP_OP_CANCEL_JOB));
  EXPECT_FALSE(services[0].Offers(IPP_OP_HOLD_JOB));
  EXPECT_FALSE(services[0].Offers(IPP_OP_CANCEL_JOBS));
}

TEST(PrintServices, OfAPrinterApplicationAreEachPrinterItListsWithItsName) {
  ServiceAnswer answer;
  answer.Printer("Laser", "ipps://host/ipp/print/Laser", {IPP_OP_HOLD_JOB})
      .Printer("Label Maker", "ipp://host/ipp/print/Label%20Maker")
      .Printer("", "ipp://host/ipp/print/nameless")  // left out: a queue is named by printer-name
      .Printer("Unplaced", "");                      // left out: the system listing gives no path of its own
  // No fallback path is given, so a printer without a URI has nowhere to be reached. Of the four
  // groups only the two with both a name and a URI remain, in the order listed.
  const auto services = ipp::ServicesOf(answer.Get(), {});
  ASSERT_EQ(services.size(), 2U);
  EXPECT_EQ(services[0].path, "/ipp/print/Laser");
  EXPECT_TRUE(services[0].Offers(IPP_OP_HOLD_JOB));
  EXPECT_EQ(services[1].name, "Label Maker");
  // The path is kept decoded, with a real blank; only Resource encodes it again for the request.
  EXPECT_EQ(services[1].path, "/ipp/print/Label Maker");
  EXPECT_STREQ(services[1].Resource("/"), "/ipp/print/Label%20Maker") << "sent encoded";
  EXPECT_FALSE(services[1].Offers(IPP_OP_GET_JOBS)) << "a printer that lists no operations offers none";
}

TEST(PrintServices, OfAPrinterThatNamesNoUriIsWhereItWasAsked) {
  ServiceAnswer answer;
  answer.Printer("Eve", "");
  // With no URI in the answer, the path passed here becomes the path of the service.
  const auto services = ipp::ServicesOf(answer.Get(), "/ipp/print");
  ASSERT_EQ(services.size(), 1U);
  EXPECT_EQ(services[0].path, "/ipp/print");
}

TEST(PrintServices, ValuesOfTheWrongTypeCountAsNotSent) {
  ServiceAnswer answer;
  // Adds only the separator, so that the attribute added next is the whole printer.
  answer.Printer("", "");
  // An integer where a name belongs leaves the printer nameless, and it is dropped even though a
  // fallback path is given.
  ippAddInteger(answer.Get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-name", 7);
  ServiceAnswer other;
  other.Printer("Eve", "");
  // Tagged as text and not as a URI, so "/elsewhere" is ignored and the path asked at is used.
  ippAddString(other.Get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-uri-supported", nullptr, "ipp://h/elsewhere");
  ippAddString(other.Get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "operations-supported", nullptr, "hold-job");
  EXPECT_TRUE(ipp::ServicesOf(answer.Get(), "/ipp/print").empty());
  const auto services = ipp::ServicesOf(other.Get(), "/ipp/print");
  ASSERT_EQ(services.size(), 1U);
  EXPECT_EQ(services[0].path, "/ipp/print");
  EXPECT_TRUE(services[0].offered.empty());
}

TEST(PrintServices, CupsQueuesOfferEveryOperationAtCupsOwnResources) {
  const ipp::QueuePlace queue = ipp::CupsQueue(QStringLiteral("P1"));
  EXPECT_EQ(queue.path, "/printers/P1");
  // Unlike a printer's own service, which puts its own path in place of the resource, a CUPS queue
  // hands the resource back as it was given.
  EXPECT_STREQ(queue.Resource("/admin/"), "/admin/");
  for (ipp_op_t operation : {IPP_OP_HOLD_JOB, IPP_OP_PAUSE_PRINTER, IPP_OP_CUPS_REJECT_JOBS})
    EXPECT_TRUE(queue.Offers(operation));
}

}  // namespace
