#include "platform/ipp/avahi_browser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <net/if.h>

#include <map>
#include <set>

namespace ipp {

// Everything here but Start and the end runs on Avahi's thread, with its lock held.
struct AvahiBrowser::Session {
  ServiceBrowser::Events events;
  AvahiThreadedPoll* poll = nullptr;
  AvahiClient* client = nullptr;
  std::vector<AvahiServiceBrowser*> browsers;
  std::map<ServiceKey, AvahiServiceResolver*> resolvers;
  std::map<ServiceKey, bool> told;  // the services told as resolved
  // Until the browse has settled: the browsers that have read all the network answers for now,
  // and the services found whose resolver has not answered yet.
  std::set<AvahiServiceBrowser*> answered;
  std::set<ServiceKey> unresolved;
  bool settled = false;
  bool waitingForDaemon = false;  // the daemon went away; a new client waits for it to come back

  ~Session() {
    // Stopping joins Avahi's thread; after that nothing runs there.
    if (poll) avahi_threaded_poll_stop(poll);
    for (const auto& [key, resolver] : resolvers) avahi_service_resolver_free(resolver);
    for (AvahiServiceBrowser* browser : browsers) avahi_service_browser_free(browser);
    if (client) avahi_client_free(client);
    if (poll) avahi_threaded_poll_free(poll);
  }

  static ServiceKey Key(AvahiIfIndex interface, AvahiProtocol protocol, const char* name, const char* type,
                        const char* domain) {
    return {interface, protocol, QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain)};
  }

  void Settle() {
    if (settled) return;
    settled = true;
    if (events.settled) events.settled();
  }

  void SettleOnceAnswered() {
    if (answered.size() == browsers.size() && unresolved.empty()) Settle();
  }

  void Gone(const ServiceKey& key) {
    unresolved.erase(key);
    if (const auto resolver = resolvers.find(key); resolver != resolvers.end()) {
      avahi_service_resolver_free(resolver->second);
      resolvers.erase(resolver);
    }
    if (told.erase(key) != 0) events.removed(key);
  }

  void LoseAll() {
    // A copy of each key: Gone erases the entry the key lives in.
    while (!resolvers.empty()) Gone(ServiceKey(resolvers.begin()->first));
    while (!told.empty()) Gone(ServiceKey(told.begin()->first));
  }

  // Browses both types with `with`; false, with the reason, when the daemon does not let it.
  bool Browse(AvahiClient* with, QString* why) {
    client = with;
    for (const char* type : {"_ipp._tcp", "_ipps._tcp"}) {
      AvahiServiceBrowser* browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type,
                                                               nullptr, AvahiLookupFlags(0), &Session::OnBrowse, this);
      if (!browser) {
        *why = QStringLiteral("the Avahi daemon does not browse %1 (%2)")
                   .arg(QString::fromLatin1(type), QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
        return false;
      }
      browsers.push_back(browser);
    }
    return true;
  }

  // The daemon went away (it ended, or restarts): its services go with it. A new client waits for
  // a daemon to take its name on the bus again and browses anew then.
  void Reconnect() {
    LoseAll();
    for (AvahiServiceBrowser* browser : browsers) avahi_service_browser_free(browser);
    browsers.clear();
    answered.clear();
    avahi_client_free(client);
    client = nullptr;
    waitingForDaemon = true;
    int error = 0;
    // Its first state may come before it returns.
    AvahiClient* waiting = avahi_client_new(avahi_threaded_poll_get(poll), AVAHI_CLIENT_NO_FAIL, &Session::OnClient,
                                            this, &error);
    if (!client) client = waiting;
  }

  static void OnClient(AvahiClient* with, AvahiClientState state, void* self) {
    auto& session = *static_cast<Session*>(self);
    if (state == AVAHI_CLIENT_S_RUNNING && session.waitingForDaemon) {
      session.waitingForDaemon = false;
      QString why;  // a daemon back that does not browse is one that did not come back
      session.Browse(with, &why);
      return;
    }
    if (state != AVAHI_CLIENT_FAILURE) return;
    // A start-up waiting for the browse waits no longer: nothing comes before the daemon does.
    session.Settle();
    if (avahi_client_errno(with) == AVAHI_ERR_DISCONNECTED) session.Reconnect();
    else session.LoseAll();
  }

  static void OnBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                       AvahiLookupResultFlags, void* self) {
    auto& session = *static_cast<Session*>(self);
    if (event == AVAHI_BROWSER_NEW) {
      const ServiceKey key = Key(interface, protocol, name, type, domain);
      if (session.resolvers.count(key) != 0) return;
      // The address of the protocol the service was seen over.
      if (AvahiServiceResolver* resolver = avahi_service_resolver_new(session.client, interface, protocol, name, type,
                                                                      domain, protocol, AvahiLookupFlags(0),
                                                                      &Session::OnResolve, self)) {
        session.resolvers.emplace(key, resolver);
        session.unresolved.insert(key);
      }
    } else if (event == AVAHI_BROWSER_REMOVE) {
      session.Gone(Key(interface, protocol, name, type, domain));
      session.SettleOnceAnswered();
    } else if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) {
      session.answered.insert(browser);
      session.SettleOnceAnswered();
    }
  }

  static void OnResolve(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiResolverEvent event,
                        const char* name, const char* type, const char* domain, const char* host,
                        const AvahiAddress* address, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags,
                        void* self) {
    auto& session = *static_cast<Session*>(self);
    const ServiceKey key = Key(interface, protocol, name, type, domain);
    // A service that cannot be resolved (it went quiet) is left out until it is seen again.
    if (event == AVAHI_RESOLVER_FOUND && address) session.Tell(key, host, *address, port, txt);
    // Told or not, the service has had its answer and holds up no settling.
    session.unresolved.erase(key);
    session.SettleOnceAnswered();
  }

  void Tell(const ServiceKey& key, const char* host, const AvahiAddress& address, uint16_t port, AvahiStringList* txt) {
    ResolvedService service;
    service.key = key;
    service.hostName = QString::fromUtf8(host);
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, &address);
    service.address = QString::fromLatin1(text);
    service.ipv6 = address.proto == AVAHI_PROTO_INET6;
    // A link-local IPv6 address means something only on its interface.
    char interfaceName[IF_NAMESIZE] = {};
    if (service.ipv6 && service.address.startsWith(QLatin1String("fe80:"), Qt::CaseInsensitive) &&
        if_indextoname(static_cast<unsigned>(key.interface), interfaceName))
      service.address += QLatin1Char('%') + QString::fromLatin1(interfaceName);
    service.port = port;
    for (AvahiStringList* item = txt; item; item = avahi_string_list_get_next(item)) {
      char* pairKey = nullptr;
      char* value = nullptr;
      if (avahi_string_list_get_pair(item, &pairKey, &value, nullptr) != 0) continue;
      service.txt[QString::fromUtf8(pairKey).toLower()] = value ? QString::fromUtf8(value) : QString();
      avahi_free(pairKey);
      avahi_free(value);
    }
    told[key] = true;
    events.resolved(service);
  }
};

AvahiBrowser::AvahiBrowser() = default;
AvahiBrowser::~AvahiBrowser() = default;

bool AvahiBrowser::Start(Events events, QString* why) {
  auto session = std::make_unique<Session>();
  session->events = std::move(events);
  session->poll = avahi_threaded_poll_new();
  if (!session->poll) {
    *why = QStringLiteral("Avahi's thread could not be made");
    return false;
  }
  int error = 0;
  // Before the thread starts, nothing else touches the client: no lock is needed yet.
  session->client = avahi_client_new(avahi_threaded_poll_get(session->poll), AvahiClientFlags(0), &Session::OnClient,
                                     session.get(), &error);
  if (!session->client) {
    *why = QStringLiteral("the Avahi daemon cannot be reached (%1)").arg(QString::fromUtf8(avahi_strerror(error)));
    return false;
  }
  if (!session->Browse(session->client, why)) return false;
  if (avahi_threaded_poll_start(session->poll) < 0) {
    *why = QStringLiteral("Avahi's thread could not be started");
    return false;
  }
  session_ = std::move(session);
  return true;
}

}  // namespace ipp
