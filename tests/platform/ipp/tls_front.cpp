/*
 * Puts TLS in front of a plain server on loopback. Serve accepts clients on the base class's
 * listener and gives each one a thread running Relay, which connects to the server in the clear,
 * makes the handshake with the client and copies bytes between the two. The relays share the one
 * certificate loaded in the constructor. Both loops poll for at most 50 ms at a time, so that they
 * soon see Stopping() and end.
 */
#include "tests/platform/ipp/tls_front.h"

#include "tests/servers/test_sockets.h"
#include "tests/support/test_certificates.h"

#include <gnutls/gnutls.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <thread>
#include <vector>

namespace testing_support {

struct TlsFront::Credentials {
  gnutls_certificate_credentials_t certificate = nullptr;
  ~Credentials() { gnutls_certificate_free_credentials(certificate); }
};

TlsFront::TlsFront(int serverPort) : serverPort_(serverPort), credentials_(std::make_unique<Credentials>()) {
  const TestCertificate made = MakeCertificate(QStringLiteral("127.0.0.1"));
  gnutls_certificate_allocate_credentials(&credentials_->certificate);
  const gnutls_datum_t cert{reinterpret_cast<unsigned char*>(const_cast<char*>(made.pem.constData())),
                            static_cast<unsigned>(made.pem.size())};
  const gnutls_datum_t key{reinterpret_cast<unsigned char*>(const_cast<char*>(made.keyPem.constData())),
                           static_cast<unsigned>(made.keyPem.size())};
  gnutls_certificate_set_x509_key_mem(credentials_->certificate, &cert, &key, GNUTLS_X509_FMT_PEM);
  // Comes last, as the relays read the credentials from other threads.
  Start();
}

// Stops here, not in the base's destructor, while the credentials the relays use still exist.
TlsFront::~TlsFront() { Stop(); }

void TlsFront::Serve() {
  std::vector<std::thread> relays;
  while (!Stopping()) {
    pollfd listening{Listeners().front(), POLLIN, 0};
    if (poll(&listening, 1, 50) <= 0) continue;
    const int client = accept(Listeners().front(), nullptr, nullptr);
    if (client >= 0) relays.emplace_back([this, client] { Relay(client); });
  }
  // The relays use this object, so Serve returns only once they have ended.
  for (std::thread& relay : relays) relay.join();
}

// Encrypts one connection and passes its bytes on both ways until either side closes or the front
// stops.
void TlsFront::Relay(int client) const {
  const int server = ConnectTo("127.0.0.1", serverPort_);
  gnutls_session_t session = nullptr;
  gnutls_init(&session, GNUTLS_SERVER);
  gnutls_set_default_priority(session);
  gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials_->certificate);
  gnutls_transport_set_int(session, client);
  gnutls_handshake_set_timeout(session, 3000);
  bool open = server >= 0 && gnutls_handshake(session) == GNUTLS_E_SUCCESS;
  std::array<char, 16384> buffer{};
  while (open && !Stopping()) {
    std::array<pollfd, 2> waiting{{{client, POLLIN, 0}, {server, POLLIN, 0}}};
    // Bytes already decrypted wait inside GnuTLS, where poll cannot see them, so they are looked
    // for before waiting on the sockets.
    if (gnutls_record_check_pending(session) == 0 && poll(waiting.data(), waiting.size(), 50) <= 0) continue;
    if (gnutls_record_check_pending(session) > 0 || waiting[0].revents) {
      const ssize_t got = gnutls_record_recv(session, buffer.data(), buffer.size());
      // A close, an error or a short send ends the relay. MSG_NOSIGNAL turns a write to a closed
      // socket into an error instead of a SIGPIPE that would end the tests.
      open = got > 0 && send(server, buffer.data(), static_cast<size_t>(got), MSG_NOSIGNAL) == got;
    } else if (waiting[1].revents) {
      const ssize_t got = recv(server, buffer.data(), buffer.size(), 0);
      open = got > 0 && gnutls_record_send(session, buffer.data(), static_cast<size_t>(got)) == got;
    }
  }
  gnutls_deinit(session);
  close(client);
  if (server >= 0) close(server);
}

}  // namespace testing_support
