// The fake print server's event side: subscriptions made, renewed, listed and cancelled, and the
// events of its printers' jobs pulled with Get-Notifications, sound or at fault.

#include "tests/servers/fake_ipp_server_parts.h"

#include <algorithm>
#include <limits>

namespace testing_support {
namespace {

using fake_ipp::Site;
using fake_ipp::Subscription;
using Events = FakeIppServer::Events;

// How many events a fetch at Events::Flood queues before it answers. The queue drops its oldest
// beyond kKeptEvents, so the answer carries at most that many.
constexpr int kFloodEvents = 1000;
// Listed at Events::ClaimsMany under the ids 1001 to 6000, beside the real ones.
constexpr int kClaimedSubscriptions = 5000;
// The interval a sound server asks its event fetches to keep.
constexpr int kGetInterval = 2;
// A lease asked for that is longer, or none, is cut to this.
constexpr int kLongestLease = 86400;

// A 64-bit count as the 32-bit integer IPP sends: 2147483648 wraps round to -2147483648.
int Wrapped(std::int64_t number) { return static_cast<int>(static_cast<std::uint32_t>(number)); }

// An absent or negative duration counts as none asked for; 86400 passes unchanged and 86401
// becomes 86400. The expiry kept and the duration answered both come from here, so they agree.
int Lease(ipp_t* request) {
  const int asked = IntegerIn(request, "notify-lease-duration", 0);
  return asked <= 0 || asked > kLongestLease ? kLongestLease : asked;
}

// The separator opens a new group, so that two events in a row do not run into one. The group
// stays open for the caller, which adds the job's attributes to it.
void AddEvent(ipp_t* answer, int subscription, int number, const char* name, const std::string& printerUri) {
  ippAddSeparator(answer);
  ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-subscription-id", subscription);
  ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-sequence-number", number);
  ippAddString(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_KEYWORD, "notify-subscribed-event", nullptr, name);
  ippAddString(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_URI, "notify-printer-uri", nullptr, printerUri.c_str());
}

// Create-Printer-Subscriptions and Create-Job-Subscriptions; false when the answer is reset.
bool Subscribe(Site& site, ipp_t* request, ipp_t* answer, Events fault, Clock::time_point now) {
  // Refused before a number is taken, so SubscriptionsMade does not count the attempt.
  if (fault == Events::BusySubscribing) {
    ippSetStatusCode(answer, IPP_STATUS_ERROR_BUSY);
    return true;
  }
  // The number is used up and the subscription kept even when the answer is reset afterwards.
  const int made = site.nextSubscription++;
  Subscription& subscription = site.subscriptions[made];
  subscription.expires = now + std::chrono::seconds(Lease(request));
  // The bytes belong to the request, which is deleted after the answer, so they are copied; the
  // length is taken along because user data may contain zero bytes.
  if (ipp_attribute_t* data = ippFindAttribute(request, "notify-user-data", IPP_TAG_STRING)) {
    int length = 0;
    const auto* bytes = static_cast<const char*>(ippGetOctetString(data, 0, &length));
    subscription.userData.assign(bytes, static_cast<std::size_t>(length));
  }
  // The first event then goes out as 2147483647, and the one after it wraps to -2147483648.
  if (fault == Events::LargestNumber) subscription.next = std::numeric_limits<int>::max();
  ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-subscription-id", made);
  ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", Lease(request));
  // At ClaimsMany subscription 1 exists on the server, but the client's connection is reset
  // instead of telling it the id; later subscriptions are answered as usual.
  return fault != Events::ClaimsMany || made != 1;
}

// Get-Subscriptions: the live ones, and those a server claiming many lists besides.
void ListSubscriptions(Site& site, ipp_t* answer, Events fault, Clock::time_point now) {
  for (const auto& [made, subscription] : site.subscriptions) {
    // Expired subscriptions stay in the map until they are cancelled, so they have to be passed
    // over here.
    if (subscription.expires <= now) continue;
    ippAddSeparator(answer);
    ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-subscription-id", made);
    if (!subscription.userData.empty())
      ippAddOctetString(answer, IPP_TAG_SUBSCRIPTION, "notify-user-data", subscription.userData.data(),
                        static_cast<int>(subscription.userData.size()));
  }
  // The claims last while subscription 1 is in the map, expired or not; cancelling it ends them.
  if (fault == Events::ClaimsMany && site.subscriptions.count(1))
    for (int claimed = 1; claimed <= kClaimedSubscriptions; ++claimed) {
      // The claimed ones carry the user data of subscription 1, so a client cannot tell them from
      // its own by that.
      const std::string& data = site.subscriptions[1].userData;
      ippAddSeparator(answer);
      ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-subscription-id", 1000 + claimed);
      ippAddOctetString(answer, IPP_TAG_SUBSCRIPTION, "notify-user-data", data.data(), static_cast<int>(data.size()));
    }
}

// The interval belongs to the operation group, so this has to run before the first event opens a
// group of its own. Faults that do not concern the interval get the sound value.
void AddGetInterval(ipp_t* answer, Events fault) {
  switch (fault) {
    case Events::NoInterval: break;
    case Events::ZeroInterval:
      ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", 0);
      break;
    case Events::AbsurdInterval:
      ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", std::numeric_limits<int>::max());
      break;
    case Events::NegativeInterval:
      ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", -1);
      break;
    default: ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", kGetInterval); break;
  }
}

// Get-Notifications of a live subscription: its events from the number asked for, as a sound
// server sends them, or others too at some faults.
void Notifications(Site& site, Subscription& subscription, int id, ipp_t* request, ipp_t* answer, Events fault) {
  if (fault == Events::Flood)
    for (int i = 0; i < kFloodEvents; ++i) {
      // Job 0 marks an event of the printer itself, for which no job attributes are sent.
      subscription.events.push_back(
          {subscription.next++, "printer-state-changed", site.PrinterUri(site.printers.front()), 0, 0});
      if (subscription.events.size() > kKeptEvents) subscription.events.pop_front();
    }
  AddGetInterval(answer, fault);
  ippAddInteger(answer, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-up-time", 1700000000);
  // A client that names no number gets the events from 1 on.
  const int from = IntegerIn(request, "notify-sequence-numbers", 1);
  const bool all = fault == Events::NumbersGoBack;
  const bool repeat = fault == Events::NumbersRepeat;
  bool brought = false;
  for (std::size_t e = 0; e < subscription.events.size(); ++e) {
    const Subscription::Event& event = subscription.events[e];
    // The event just before the one asked for is sent again, but only when the one asked for is
    // there. With events 3, 4 and 5 kept, a fetch from 5 brings 4 and 5, while a fetch from 6
    // brings nothing.
    const bool lastSeen = repeat && e + 1 < subscription.events.size() &&
                          Wrapped(subscription.events[e + 1].number) == from;
    // Both sides are compared as the client sees them, after wrapping: an event sent as
    // -2147483648 is below a requested 2147483647 and is left out.
    if (!all && !lastSeen && Wrapped(event.number) < from) continue;
    brought = true;
    AddEvent(answer, id, Wrapped(event.number), event.name, event.printerUri);
    if (event.job) {
      ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_INTEGER, "notify-job-id", event.job);
      ippAddInteger(answer, IPP_TAG_EVENT_NOTIFICATION, IPP_TAG_ENUM, "job-state", event.jobState);
    }
  }
  // These name a subscription 1000 above the one fetched. They are not taken from the queue, so
  // each fetch at this fault brings the same two.
  if (fault == Events::ForeignEvents)
    for (int number : {1, 2})
      AddEvent(answer, id + 1000, number, "printer-state-changed", site.PrinterUri(site.printers.front()));
  // A server that lost its numbers starts them again.
  if (all && brought) {
    // Done only after a fetch that brought events; an empty one leaves the numbering alone. The
    // next event is number 1 and still reaches a client that asks from a higher number, since this
    // fault ignores the number asked for.
    subscription.events.clear();
    subscription.next = 1;
  }
}

}  // namespace

// Counts by expiry, since the map also holds subscriptions that have run out. A server index out
// of range throws.
int FakeIppServer::LiveSubscriptions(int server) const {
  std::lock_guard lock(mutex_);
  const auto& subscriptions = sites_.at(static_cast<std::size_t>(server))->subscriptions;
  const Clock::time_point now = Clock::now();
  return static_cast<int>(std::count_if(subscriptions.begin(), subscriptions.end(),
                                        [&](const auto& subscription) { return subscription.second.expires > now; }));
}

// Derived from the next number to give, so it includes subscriptions since cancelled or expired
// and those whose answer was reset.
int FakeIppServer::SubscriptionsMade(int server) const {
  std::lock_guard lock(mutex_);
  return sites_.at(static_cast<std::size_t>(server))->nextSubscription - 1;
}

// Takes no lock itself: AddJob and RemoveJob call it with mutex_ held. The event goes to each
// subscription of the site, whichever printer it was made for, and gets that subscription's own
// next number.
void FakeIppServer::Notify(Site& site, const Printer& printer, const char* event, int job, int jobState) {
  if (misbehaving_ && behaviour_.events == Events::Stop) return;
  for (auto& [id, subscription] : site.subscriptions) {
    subscription.events.push_back({subscription.next++, event, site.PrinterUri(printer), job, jobState});
    if (subscription.events.size() > kKeptEvents) subscription.events.pop_front();
  }
}

// Locks mutex_ itself, so the caller must not hold it. The result tells Answer whether to send the
// answer, say nothing or reset the connection.
FakeIppServer::Reply FakeIppServer::AnswerEvents(std::size_t site, ipp_t* request, ipp_t* answer, bool misbehaving) {
  const ipp_op_t operation = ippGetOperation(request);
  const Events fault = misbehaving ? behaviour_.events : Events::Sound;
  // Silence concerns the answer alone: the subscription is still removed below.
  const Reply sent = fault == Events::SilentToCancel && operation == IPP_OP_CANCEL_SUBSCRIPTION ? Reply::None
                                                                                                : Reply::Send;
  if (!behaviour_.subscriptions) {
    ippSetStatusCode(answer, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
    return sent;
  }
  std::lock_guard lock(mutex_);
  Site& server = *sites_[site];
  const Clock::time_point now = Clock::now();
  // Get-Notifications names its subscriptions in a list, of which the first is used; the other
  // operations name a single one. Without either the id is 0.
  const int id = IntegerIn(
      request, operation == IPP_OP_GET_NOTIFICATIONS ? "notify-subscription-ids" : "notify-subscription-id", 0);
  const auto found = server.subscriptions.find(id);
  const bool live = found != server.subscriptions.end() && found->second.expires > now;
  switch (operation) {
    case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
    case IPP_OP_CREATE_JOB_SUBSCRIPTIONS:
      return Subscribe(server, request, answer, fault, now) ? Reply::Send : Reply::Reset;
    case IPP_OP_RENEW_SUBSCRIPTION:
      // A lease that has run out cannot be renewed, even though its entry may still be in the map.
      if (!live) {
        ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
        return Reply::Send;
      }
      // The new lease counts from now and is not added to what was left of the old one.
      found->second.expires = now + std::chrono::seconds(Lease(request));
      ippAddInteger(answer, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", Lease(request));
      return Reply::Send;
    case IPP_OP_CANCEL_SUBSCRIPTION:
      // Cancelling an expired subscription is answered with not-found, yet its entry is removed.
      if (!live) ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
      if (found != server.subscriptions.end()) server.subscriptions.erase(found);
      return sent;
    case IPP_OP_GET_SUBSCRIPTIONS: ListSubscriptions(server, answer, fault, now); return Reply::Send;
    default: break;
  }
  // Get-Notifications
  if (fault == Events::ResetFetch) return Reply::Reset;
  // Busy comes before the check for a live subscription, so at this fault an unknown id is
  // answered as busy too.
  if (fault == Events::BusyFetching) ippSetStatusCode(answer, IPP_STATUS_ERROR_BUSY);
  else if (!live) ippSetStatusCode(answer, IPP_STATUS_ERROR_NOT_FOUND);
  else Notifications(server, found->second, id, request, answer, fault);
  return Reply::Send;
}

}  // namespace testing_support
