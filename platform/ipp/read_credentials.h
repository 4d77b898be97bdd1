#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>
#include <string>

namespace ipp {

// Overwrites a secret before its memory is given back.
void Wipe(QByteArray& secret);
void Wipe(QString& secret);

// A password the user gave for reading one server's queues, kept in memory for the rest of the
// run, so that the server's watcher and later reads can read too. It is never written, logged or
// shown, and it is forgotten once the server refuses it.
class ReadCredentials {
 public:
  struct Given {
    std::string user;
    QByteArray basic;  // the Basic authorization value
  };
  void Keep(Given given);
  std::optional<Given> Get();
  // Forgets them, unless others were kept meanwhile.
  void Forget(const QByteArray& basic);

 private:
  std::mutex mutex_;
  std::optional<Given> given_;
};

}  // namespace ipp
