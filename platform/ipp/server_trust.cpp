/*
 * Decides whether the certificate chain a print server presents is accepted, and remembers the
 * decision in memory and in the user's libcups credential store. Check tries the remembered leaf,
 * verification by an authority, the kept leaf and first use, in that order; failing all, it
 * records a refusal and returns a question. TakeQuestion hands that question out once, and Answer,
 * which needs it still pending, either keeps and trusts the chain or notes the fingerprint as
 * declined. Objects are shared by server name and port, and each guards its state with its own
 * mutex.
 */
#include "platform/ipp/server_trust.h"

#include "text/safe_text.h"

#include <cups/cups.h>

#include <QLoggingCategory>
#include <QSslCertificate>
#include <QSslError>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>

namespace ipp {
namespace {

Q_LOGGING_CATEGORY(TrustLog, "spoolwarden.ipp", QtFatalMsg)

// Stores, loads and saves of libcups' credentials go one at a time.
std::mutex& StoreMutex() {
  // One mutex for the whole process, because the mutex of each ServerTrust does not hold off the
  // objects of other servers.
  static std::mutex mutex;
  return mutex;
}

// The name the server's certificate must be made out for: the host the user configured, or the one
// an announcement named (its address is only where that name was found).
QString NameOf(const ServerAddress& address) {
  if (!address.announced) return address.host;
  QString name = address.tree;
  const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
  // Only a colon after the closing bracket starts a port: "[fe80::1]:8631" is cut to "[fe80::1]",
  // while "[fe80::1]" stays whole. With neither character both searches give -1 and nothing is
  // cut.
  if (colon > name.lastIndexOf(QLatin1Char(']'))) name.truncate(colon);
  if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) name = name.mid(1, name.size() - 2);
  return name;
}

// libcups names a store's file by a common name, with every character but letters, digits, "-"
// and "." made "_": name and port make one name per server.
QByteArray StoreName(const ServerAddress& address) {
  // Lower case gives "Printer.local" and "printer.local" on port 631 the same key,
  // "printer.local:631", in the store and in the map of shared objects.
  return (NameOf(address).toLower() + QLatin1Char(':') + QString::number(address.port)).toUtf8();
}

network::CertificateFacts FactsOf(const QSslCertificate& certificate) {
  return {QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper()),
          certificate.effectiveDate(), certificate.expiryDate()};
}

QString Day(const QDateTime& time) { return time.toUTC().date().toString(Qt::ISODate); }

// The names a certificate is made out for, as far as they are shown.
QString NamesOf(const QSslCertificate& certificate) {
  QStringList names = certificate.subjectInfo(QSslCertificate::CommonName);
  for (const QString& name : certificate.subjectAlternativeNames().values())
    if (!names.contains(name)) names << name;
  // At most four names are shown, common names first, so that a long list cannot swamp the
  // message.
  return text::SafeText(names.mid(0, 4).join(QLatin1String(", ")));
}

// What is wrong with a certificate that is not trusted, in plain words.
QString ChangeOf(const QString& server, const QSslCertificate& certificate, bool kept, bool otherName) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QStringList wrong;
  if (kept) wrong << QStringLiteral("has changed since it was trusted");
  if (now > certificate.expiryDate()) wrong << QStringLiteral("expired on %1").arg(Day(certificate.expiryDate()));
  if (now < certificate.effectiveDate())
    wrong << QStringLiteral("is not valid before %1").arg(Day(certificate.effectiveDate()));
  if (otherName) wrong << QStringLiteral("is made out for another name (%1)").arg(NamesOf(certificate));
  // Also guarantees that takeLast below has an entry to take.
  if (wrong.isEmpty()) wrong << QStringLiteral("cannot be checked");
  // The last fault is set apart for the "and": three faults read "a, b and c", a single one stands
  // alone.
  const QString last = wrong.takeLast();
  const QString all = wrong.isEmpty() ? last : wrong.join(QLatin1String(", ")) + QStringLiteral(" and ") + last;
  return QStringLiteral("The certificate of the print server %1 %2.").arg(server, all);
}

const char* Answered(bool trusted) { return trusted ? "trusted by the user" : "not trusted by the user"; }

}  // namespace

std::shared_ptr<ServerTrust> ServerTrust::Of(const ServerAddress& address) {
  static std::mutex mutex;
  // Weak references let an object go with its last holder. The next call then makes a new one,
  // which knows only what the store kept.
  static std::map<QByteArray, std::weak_ptr<ServerTrust>> shared;
  const std::lock_guard lock(mutex);
  std::weak_ptr<ServerTrust>& entry = shared[StoreName(address)];
  std::shared_ptr<ServerTrust> trust = entry.lock();
  if (!trust) entry = trust = std::make_shared<ServerTrust>(address, UserStore());
  return trust;
}

ServerTrust::ServerTrust(ServerAddress address, QString store)
    : address_(std::move(address)), store_(std::move(store)) {}

// Given explicitly: for root, libcups' own default would be the system server's keychain.
QString ServerTrust::UserStore() {
  const QByteArray home = qgetenv("HOME");
  // Without a home folder the store is empty: Load then finds nothing, Save fails, and trust lasts
  // only in memory.
  return home.isEmpty() ? QString() : QString::fromLocal8Bit(home) + QStringLiteral("/.cups/ssl");
}

std::optional<network::TrustQuestion> ServerTrust::Check(const CertificateChain& chain) {
  const std::lock_guard lock(mutex_);
  // Spares verification and reading the store when the same leaf comes again. Once an authority's
  // certificate reaches its end date, this no longer applies and the full check runs.
  if (!chain.isEmpty() && chain.front() == trusted_ && QDateTime::currentDateTimeUtc() < trustedUntil_)
    return std::nullopt;
  QList<QSslCertificate> certificates;
  for (const QByteArray& der : chain) certificates << QSslCertificate(der, QSsl::Der);
  const QSslCertificate leaf = certificates.value(0);
  const network::CertificateFacts facts = FactsOf(leaf);
  // An empty chain or unreadable data gives a null leaf, which gets an error of its own so that it
  // never counts as verified.
  const QList<QSslError> errors = leaf.isNull() ? QList<QSslError>{QSslError(QSslError::UnspecifiedError)}
                                                : QSslCertificate::verify(certificates, NameOf(address_));
  if (errors.isEmpty()) {
    // This comes before the store is read, so a properly signed certificate passes even where a
    // different one is kept. It is not saved.
    Trust(chain, facts, Basis::Authority);
    return std::nullopt;
  }
  std::optional<CertificateChain> kept = Load();
  // What was trusted in this run stands where the store could not keep it.
  if (!kept && !trusted_.isEmpty() && basis_ != Basis::Authority) kept = CertificateChain{trusted_};
  // A kept leaf passes whatever errors verification found. The store does not record how it got
  // there, so one the user accepted in an earlier run is now described as kept on first use.
  if (kept && !kept->isEmpty() && kept->front() == chain.value(0)) {
    Trust(chain, facts, Basis::FirstUse);
    return std::nullopt;
  }
  const bool otherName = std::any_of(errors.begin(), errors.end(), [](const QSslError& error) {
    return error.error() == QSslError::HostNameMismatch;
  });
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const bool inDates = !leaf.isNull() && now >= leaf.effectiveDate() && now <= leaf.expiryDate();
  // First use forgives a missing authority, as with a self-signed certificate, but not wrong dates
  // or another name; those go to the user. A failed save does not withhold trust, since trusted_
  // then stands in for the kept copy.
  if (!kept && inDates && !otherName) {
    if (!Save(chain))
      qCWarning(TrustLog).noquote() << "The certificate of" << address_.tree << "is kept for this run only:" << store_
                                    << "cannot be written";
    Trust(chain, facts, Basis::FirstUse);
    return std::nullopt;
  }
  network::TrustQuestion question{address_.tree, ChangeOf(address_.tree, leaf, kept.has_value(), otherName),
                                  std::nullopt, facts};
  if (kept && !kept->isEmpty()) question.kept = FactsOf(QSslCertificate(kept->front(), QSsl::Der));
  // The same question again leaves the record alone, so its asked mark survives repeated
  // connections. A different question replaces it, already marked as asked if this fingerprint was
  // declined earlier.
  if (!refused_ || refused_->question != question) {
    refused_ = RefusedCertificate{chain, question, declined_.count(facts.fingerprint) != 0};
    qCInfo(TrustLog).noquote() << "Certificate of" << address_.tree << "SHA-256" << facts.fingerprint
                               << "refused:" << question.change
                               << (question.kept ? "Kept: SHA-256 " + question.kept->fingerprint : QString());
  }
  return question;
}

// Callers hold mutex_. Any pending refusal is dropped, so an answer to its question that arrives
// later has no effect.
void ServerTrust::Trust(const CertificateChain& chain, const network::CertificateFacts& facts, Basis basis) {
  // Worked out before the fields are overwritten; the same leaf on the same basis is not logged
  // again.
  const bool news = trusted_ != chain.value(0) || basis_ != basis;
  trusted_ = chain.value(0);
  // A kept certificate is the one trusted whatever its dates; an authority's, while it is valid.
  trustedUntil_ = basis == Basis::Authority
                      ? facts.validUntil
                      : QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint32>::max(), Qt::UTC);
  trustedFacts_ = facts;
  basis_ = basis;
  refused_.reset();
  if (news)
    qCInfo(TrustLog).noquote() << "Certificate of" << address_.tree << "SHA-256" << facts.fingerprint << "trusted:"
                               << (basis == Basis::Authority ? "signed by an authority"
                                   : basis == Basis::User    ? "trusted by the user"
                                                             : "kept on first use");
}

bool ServerTrust::Refused() {
  const std::lock_guard lock(mutex_);
  return refused_.has_value();
}

bool ServerTrust::Declined() {
  const std::lock_guard lock(mutex_);
  // Goes by the certificate refused now: when the server presents another one, an earlier "no"
  // does not count against it.
  return refused_ && declined_.count(refused_->question.presented.fingerprint) != 0;
}

std::optional<network::TrustQuestion> ServerTrust::TakeQuestion() {
  const std::lock_guard lock(mutex_);
  if (!refused_ || refused_->asked) return std::nullopt;
  // Marked under the same lock as the test, so that only one of several threads gets to ask.
  refused_->asked = true;
  return refused_->question;
}

void ServerTrust::Answer(const network::TrustQuestion& question, bool trusted) {
  const std::lock_guard lock(mutex_);
  // While the user was deciding, the server may have presented another certificate or become
  // trusted; an answer to an outdated question changes nothing.
  if (!refused_ || refused_->question != question) return;
  qCInfo(TrustLog).noquote() << "Certificate of" << address_.tree << "SHA-256" << question.presented.fingerprint
                             << Answered(trusted);
  if (!trusted) {
    // The refusal stays in place, so Check goes on returning the question for this certificate.
    declined_.insert(question.presented.fingerprint);
    return;
  }
  // A copy, because Trust resets refused_ and a reference into it would dangle.
  const CertificateChain chain = refused_->chain;
  if (!Save(chain))
    qCWarning(TrustLog).noquote() << "The certificate of" << address_.tree << "is trusted for this run only:" << store_
                                  << "cannot be written";
  declined_.erase(question.presented.fingerprint);
  Trust(chain, question.presented, Basis::User);
}

QString ServerTrust::Refusal() {
  const std::lock_guard lock(mutex_);
  if (!refused_) return {};
  return refused_->question.change +
         QStringLiteral(" Nothing is sent to it until the certificate it presents is trusted.");
}

QString ServerTrust::Shown() {
  const std::lock_guard lock(mutex_);
  // A later refusal does not clear this: the certificate last trusted is still described.
  if (trusted_.isEmpty()) return {};
  return QStringLiteral("SHA-256 %1, %2")
      .arg(trustedFacts_.fingerprint, basis_ == Basis::Authority ? QStringLiteral("signed by an authority")
                                      : basis_ == Basis::User    ? QStringLiteral("trusted by you")
                                                                 : QStringLiteral("kept on first use"));
}

std::optional<CertificateChain> ServerTrust::Load() const {
  if (store_.isEmpty()) return std::nullopt;
  // Check calls this with mutex_ held, as Check and Answer do Save. The order is mutex_ first,
  // then the store's; taking them the other way round could deadlock.
  const std::lock_guard lock(StoreMutex());
  cups_array_t* credentials = nullptr;
  if (httpLoadCredentials(store_.toLocal8Bit().constData(), &credentials, StoreName(address_).constData()) != 0 ||
      !credentials)
    return std::nullopt;
  CertificateChain chain;
  for (auto* credential = static_cast<http_credential_t*>(cupsArrayFirst(credentials)); credential;
       credential = static_cast<http_credential_t*>(cupsArrayNext(credentials)))
    chain << QByteArray(static_cast<const char*>(credential->data), static_cast<qsizetype>(credential->datalen));
  // The chain holds copies of the bytes, so the list can be freed here.
  httpFreeCredentials(credentials);
  return chain;
}

bool ServerTrust::Save(const CertificateChain& chain) const {
  if (store_.isEmpty()) return false;
  const std::lock_guard lock(StoreMutex());
  // The folders libcups would make for the user, private to the user.
  const QByteArray store = store_.toLocal8Bit();
  const QByteArray parent = store.left(store.lastIndexOf('/'));
  // Parent first, as mkdir makes one level at a time: ".cups", then ".cups/ssl". Its result is
  // ignored because the folders usually exist already; one that could not be made shows as a
  // failed save.
  for (const QByteArray& folder : {parent, store}) mkdir(folder.constData(), 0700);
  cups_array_t* credentials = cupsArrayNew(nullptr, nullptr);
  for (const QByteArray& der : chain) httpAddCredential(credentials, der.constData(), static_cast<size_t>(der.size()));
  const bool saved = httpSaveCredentials(store.constData(), credentials, StoreName(address_).constData()) == 0;
  httpFreeCredentials(credentials);
  return saved;
}

}  // namespace ipp
