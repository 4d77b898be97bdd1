/*
 * Derives the list of trees from the service sightings held at the moment. Resolved and Removed
 * keep one map entry per service key; Trees works from that map afresh on each call, first
 * choosing one sighting per Identity, then ordering the chosen ones by first sighting, and last
 * merging those whose host and port give the same tree name.
 */
#include "platform/ipp/announced_trees.h"

#include "text/safe_text.h"

#include <QByteArray>

#include <algorithm>
#include <tuple>

namespace ipp {
namespace {

QString Txt(const ResolvedService& service, const char* key) {
  const auto found = service.txt.find(QString::fromLatin1(key));
  return found == service.txt.end() ? QString() : found->second;
}

// The dot closes the label, so "_ipps._tcp" matches and "_ipp._tcp" does not.
bool Secure(const ResolvedService& service) { return service.key.type.startsWith(QLatin1String("_ipps.")); }

// CUPS names its queues' resources printers/NAME and classes/NAME, and says printer-type.
bool FromCups(const ResolvedService& service) {
  const QString resource = Txt(service, "rp");
  return service.txt.count(QStringLiteral("printer-type")) != 0 || resource.startsWith(QLatin1String("printers/")) ||
         resource.startsWith(QLatin1String("classes/"));
}

QString CupsQueue(const ResolvedService& service) {
  const QString resource = Txt(service, "rp");
  // Only the first slash splits: "printers/Office" gives "Office". A resource without a slash
  // gives an empty name, which Trees leaves out.
  const qsizetype slash = resource.indexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : resource.mid(slash + 1);
}

// The host as the tree shows it. The tree's name stands in queue paths, where a backslash
// separates the parts.
QString ShownHost(const ResolvedService& service) {
  QString host = UnescapedDnsName(service.hostName);
  while (host.endsWith(QLatin1Char('.'))) host.chop(1);
  // The brackets keep an IPv6 address's own colons apart from the port that Identity puts after
  // it.
  if (host.isEmpty()) host = service.ipv6 ? "[" + service.address + "]" : service.address;
  return text::SafeText(host).replace(QLatin1Char('\\'), QChar(text::kStandIn));
}

// One service however often it was seen: the UUID it gives, else where it is.
QString Identity(const ResolvedService& service) {
  // Case and the "urn:uuid:" prefix are dropped, so both spellings of a UUID fall into one group.
  QString uuid = Txt(service, "uuid").trimmed().toLower();
  if (uuid.startsWith(QLatin1String("urn:uuid:"))) uuid = uuid.mid(9);
  if (!uuid.isEmpty()) return uuid;
  return QStringLiteral("%1:%2/%3").arg(ShownHost(service).toLower()).arg(service.port).arg(Txt(service, "rp"));
}

}  // namespace

QString UnescapedDnsName(const QString& escaped) {
  const QByteArray bytes = escaped.toUtf8();
  QByteArray plain;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\\' || i + 1 == bytes.size()) {
      plain += bytes[i];
      continue;
    }
    // A backslash before three digits stands for one byte: "\032" gives a space. Before anything
    // else, or a number above 255, only the backslash goes and the next byte is kept as it is.
    const QByteArray digits = bytes.mid(i + 1, 3);
    bool number = false;
    const int value = digits.size() == 3 &&
                              std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
                          ? digits.toInt(&number)
                          : -1;
    if (number && value <= 255) {
      plain += static_cast<char>(value);
      i += 3;
    } else {
      plain += bytes[++i];
    }
  }
  // Decoding waits until all bytes are joined, since one character may take several escapes:
  // "\195\164" is a single ä.
  return QString::fromUtf8(plain);
}

void AnnouncedTrees::Resolved(const ResolvedService& service) {
  const auto found = seen_.find(service.key);
  // A service resolved again keeps its order number, so its place in the list holds; one removed
  // and found again gets a new number.
  if (found != seen_.end()) found->second.service = service;
  else seen_.emplace(service.key, Sighting{service, next_++});
}

void AnnouncedTrees::Removed(const ServiceKey& key) { seen_.erase(key); }

std::vector<AnnouncedTree> AnnouncedTrees::Trees() const {
  // The best sighting of each service: ipps first, then IPv4, then the first seen.
  const auto better = [](const Sighting* a, const Sighting* b) {
    // False sorts before true, so an ipps sighting over IPv6 still beats an ipp one over IPv4.
    return std::make_tuple(!Secure(a->service), a->service.ipv6, a->order) <
           std::make_tuple(!Secure(b->service), b->service.ipv6, b->order);
  };
  std::map<QString, const Sighting*> best;
  std::map<QString, quint64> firstSeen;
  for (const auto& [key, sighting] : seen_) {
    const QString identity = Identity(sighting.service);
    const auto [place, added] = best.emplace(identity, &sighting);
    if (!added && better(&sighting, place->second)) place->second = &sighting;
    // The map runs in key order, not order of arrival, so the earliest number is sought separately
    // from the best sighting. With ipp seen as 0 and ipps as 3, the ipps sighting is used but
    // sorts at 0.
    const auto [first, firstAdded] = firstSeen.emplace(identity, sighting.order);
    if (!firstAdded) first->second = std::min(first->second, sighting.order);
  }
  // The services in the order they were first seen, each once.
  std::vector<std::pair<quint64, const Sighting*>> services;
  for (const auto& [identity, sighting] : best) services.emplace_back(firstSeen[identity], sighting);
  std::sort(services.begin(), services.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<AnnouncedTree> trees;
  // Runs parallel to trees, index for index; both must grow together.
  std::vector<bool> reachedOverIpv4;
  for (const auto& [order, sighting] : services) {
    const ResolvedService& service = sighting->service;
    const QString host = ShownHost(service);
    const QString tree = TreeName(host, service.port);
    auto at = std::find_if(trees.begin(), trees.end(), [&](const AnnouncedTree& t) {
      return t.address.tree.compare(tree, Qt::CaseInsensitive) == 0;
    });
    if (at == trees.end()) {
      AnnouncedTree made;
      made.address = {service.address, service.port, false, tree, true};
      trees.push_back(made);
      reachedOverIpv4.push_back(!service.ipv6);
      at = trees.end() - 1;
    }
    const auto index = static_cast<size_t>(at - trees.begin());
    // The first IPv4 service replaces an IPv6 address taken earlier; later ones change nothing.
    // The port needs no update, being part of the tree's name.
    if (!reachedOverIpv4[index] && !service.ipv6) {
      at->address.host = service.address;
      reachedOverIpv4[index] = true;
    }
    at->address.tls = at->address.tls || Secure(service);
    if (FromCups(service)) {
      at->cupsServer = true;
      const QString queue = CupsQueue(service);
      if (!queue.isEmpty() && !at->queues.contains(queue)) at->queues << queue;
    }
  }
  return trees;
}

}  // namespace ipp
