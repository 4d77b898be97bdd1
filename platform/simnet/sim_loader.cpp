/*
 * Builds a simulated print network from a JSON description, read from a file or from the demo
 * built into the program. The text is parsed into a tree of objects, queues and jobs by small
 * readers that check the type of each value they fetch and throw on the first one that does not
 * fit. Each reader is handed the path of the place it reads, so that the message can name it.
 * ParseNetwork catches what they throw and turns it into an error text and a null result, so a
 * network is returned whole or not at all. A live description is then wrapped in a LiveNetwork.
 */
#include "platform/simnet/sim_loader.h"

#include "platform/network/job_status.h"
#include "platform/simnet/sim_printing.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>

namespace simnet {

using network::ObjectClass;

namespace {

// The place of a name is the ordinal of its class, which ClassNamed relies on. A name too many
// does not compile, but one too few does and leaves a null at the end, so keep this list in step
// with the enum.
constexpr std::array<const char*, network::kObjectClassCount> kClassNames = {"AFPServer",
                                                                             "Alias",
                                                                             "BinderyObject",
                                                                             "BinderyQueue",
                                                                             "Computer",
                                                                             "Country",
                                                                             "DirectoryMap",
                                                                             "ExternalEntity",
                                                                             "Group",
                                                                             "List",
                                                                             "Locality",
                                                                             "MessageRoutingGroup",
                                                                             "MessagingServer",
                                                                             "NcpServer",
                                                                             "Organization",
                                                                             "OrganizationalRole",
                                                                             "OrganizationalUnit",
                                                                             "Printer",
                                                                             "PrintServer",
                                                                             "Profile",
                                                                             "Queue",
                                                                             "Server",
                                                                             "Top",
                                                                             "Unknown",
                                                                             "User",
                                                                             "Volume",
                                                                             "Tree",
                                                                             "File",
                                                                             "Directory",
                                                                             "QueueJob"};

// Sizes up to 2^53 bytes: every whole number up to there is exact as a double.
constexpr qint64 kLargestSize = qint64{1} << 53;
// The control bits of a job fill one byte.
constexpr qint64 kAllFlags = 0xFF;

// Thrown by the readers below and caught in ParseNetwork, which joins the two parts:
// trees[0].objects[2].jobs[1]: "id" must be a text.
struct Bad {
  QString where;
  QString what;
};

// A missing optional text reads as empty. A missing required one is undefined, hence no string,
// and fails the type test. A JSON null fails in either case, while an empty text passes even where
// one is required.
QString Text(const QJsonObject& object, const char* key, const QString& where, bool required = false) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined() && !required) return {};
  if (!value.isString()) throw Bad{where, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key))};
  return value.toString();
}

// The fallback stands in for a missing key only: null, 0 or "true" in quotes is refused.
bool Flag(const QJsonObject& object, const char* key, bool fallback, const QString& where) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined()) return fallback;
  if (!value.isBool()) throw Bad{where, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key))};
  return value.toBool();
}

// A whole number from `lowest` to `highest`, both exact as doubles; 0 when it is not given.
qint64 Number(const QJsonObject& object, const char* key, qint64 lowest, qint64 highest, const QString& where) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined()) return 0;
  const double number = value.toDouble();
  if (!value.isDouble() || number != std::trunc(number))
    throw Bad{where, QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key))};
  // Compared as doubles: only a number in range has an integer to convert to.
  if (!(number >= static_cast<double>(lowest) && number <= static_cast<double>(highest)))
    throw Bad{
        where,
        QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(lowest).arg(highest)};
  return static_cast<qint64>(number);
}

// A missing list reads as an empty one, so callers loop over the result without asking whether the
// key was there.
QJsonArray List(const QJsonObject& object, const char* key, const QString& where) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined()) return {};
  if (!value.isArray()) throw Bad{where, QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key))};
  return value.toArray();
}

// One element that is not a text refuses the whole list.
QStringList Texts(const QJsonObject& object, const char* key, const QString& where) {
  QStringList texts;
  for (const QJsonValue& value : List(object, key, where)) {
    if (!value.isString()) throw Bad{where, QStringLiteral("\"%1\" must be a list of texts").arg(QLatin1String(key))};
    texts << value.toString();
  }
  return texts;
}

// For list elements, which have no key to name: the path in `where` tells which one is wrong.
QJsonObject Entry(const QJsonValue& value, const QString& where) {
  if (!value.isObject()) throw Bad{where, QStringLiteral("must be an object")};
  return value.toObject();
}

// The name must match exactly, case included: "Queue" is found, "queue" is refused.
ObjectClass ClassNamed(const QString& name, const QString& where) {
  for (int i = 0; i < network::kObjectClassCount; ++i)
    if (name == QLatin1String(kClassNames[i])) return static_cast<ObjectClass>(i);
  throw Bad{where, QStringLiteral("unknown class \"%1\"").arg(name)};
}

// The id is the one key a job must have; the others fall back to a default when missing.
network::Job ReadJob(const QJsonObject& object, const QString& where) {
  network::Job job;
  job.id = Text(object, "id", where, true);
  job.owner = Text(object, "owner", where);
  job.description = Text(object, "description", where);
  job.size = Number(object, "size", 0, kLargestSize, where);
  const QString entry = Text(object, "entryTime", where);
  // A job without a time, or with an empty one, enters the queue at the moment of loading, so its
  // time differs from run to run. A text that is no ISO date gives an invalid time, caught on the
  // next line.
  job.entryTime = entry.isEmpty() ? QDateTime::currentDateTime() : QDateTime::fromString(entry, Qt::ISODate);
  if (!job.entryTime.isValid()) throw Bad{where, QStringLiteral("\"entryTime\" must be an ISO date and time")};
  job.flags = static_cast<int>(Number(object, "flags", 0, kAllFlags, where));
  network::JobDetails details;
  // Asks for the key rather than for an empty text: a missing status means ready, while a status
  // given as "" is kept as "".
  details.status = object.contains(QLatin1String("status")) ? Text(object, "status", where) : network::status::kReady;
  details.banner = Text(object, "banner", where);
  details.stateReasons = Texts(object, "stateReasons", where);
  details.holdUntil = Text(object, "holdUntil", where);
  // The details are filled in first and shared afterwards, so the job gets its own value in one
  // step and the common default is never touched.
  job.details = network::SharedValue(std::move(details));
  return job;
}

// Calls itself for the objects below each object, so the description may nest to any depth the
// JSON parser accepts. The path grows with each level, as in trees[0].objects[1].objects[0].
// Objects keep the order of the list.
void ReadObjects(const QJsonArray& list, std::vector<std::unique_ptr<SimObject>>& into, const QString& where) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QString here = QStringLiteral("%1.objects[%2]").arg(where).arg(i);
    const QJsonObject object = Entry(list[i], here);
    auto made = std::make_unique<SimObject>();
    made->name = Text(object, "name", here, true);
    made->objectClass = ClassNamed(Text(object, "class", here, true), here);
    // The queue's keys are read for this class alone; on an object of another class they are
    // ignored, not refused.
    if (made->objectClass == ObjectClass::Queue) {
      made->queue = std::make_unique<SimQueue>();
      made->queue->description = Text(object, "description", here);
      made->queue->hostServer = Text(object, "hostServer", here);
      made->queue->paused = Flag(object, "paused", false, here);
      // Unlike the other flags of a queue, this one defaults to true: a queue that gives neither
      // flag is running and takes jobs.
      made->queue->accepting = Flag(object, "acceptingJobs", true, here);
      made->queue->authInfoRequired = Texts(object, "authInfoRequired", here);
      made->queue->password = Text(object, "password", here);
      const QJsonArray jobs = List(object, "jobs", here);
      for (qsizetype j = 0; j < jobs.size(); ++j) {
        const QString at = QStringLiteral("%1.jobs[%2]").arg(here).arg(j);
        made->queue->jobs.push_back(ReadJob(Entry(jobs[j], at), at));
      }
    }
    // Done for every class, so an object of any class may hold others. The object joins the list
    // only after all below it has been read.
    ReadObjects(List(object, "objects", here), made->children, here);
    into.push_back(std::move(made));
  }
}

// Looks at the text before it has been checked. Broken JSON, a missing key or a value that is not
// a boolean all give false here; ParseNetwork reports the errors afterwards.
bool IsLive(const QByteArray& json) {
  return QJsonDocument::fromJson(json).object().value(QLatin1String("live")).toBool(false);
}

// Whether the network is live is the caller's choice, not read from the text here. The LiveNetwork
// takes over the parsed network.
std::unique_ptr<network::PrintNetwork> Open(const QByteArray& json, bool live, QString* error) {
  auto parsed = ParseNetwork(json, error);
  if (!parsed) return nullptr;
  if (!live) return parsed;
  return std::make_unique<LiveNetwork>(std::move(parsed));
}

}  // namespace

// `error` must point to a string: it is written without a test on failure and left alone on
// success.
std::unique_ptr<SimNetwork> ParseNetwork(const QByteArray& json, QString* error) {
  QJsonParseError parse{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
  if (parse.error != QJsonParseError::NoError) {
    *error = QStringLiteral("not valid JSON at byte %1: %2").arg(parse.offset).arg(parse.errorString());
    return nullptr;
  }
  try {
    const QJsonObject root = Entry(document.object(), QStringLiteral("the description"));
    // The document is asked itself, because object() gives an empty object for a document that is
    // a list, and Entry lets that pass.
    if (!document.isObject()) throw Bad{QStringLiteral("the description"), QStringLiteral("must be an object")};
    auto made = std::make_unique<SimNetwork>();
    const QJsonArray trees = List(root, "trees", QStringLiteral("the description"));
    for (qsizetype i = 0; i < trees.size(); ++i) {
      const QString here = QStringLiteral("trees[%1]").arg(i);
      const QJsonObject tree = Entry(trees[i], here);
      SimTree& added = made->AddTree(Text(tree, "name", here, true));
      ReadObjects(List(tree, "objects", here), added.top, here);
    }
    const QString top = QStringLiteral("the description");
    // Set only when the key is there; otherwise the network keeps what it started with.
    if (root.contains(QLatin1String("preferredTree"))) made->SetPreferredTree(Text(root, "preferredTree", top));
    // An empty list differs from a missing key: it sets the advertised trees to none, while a
    // missing key sets nothing.
    if (root.contains(QLatin1String("advertisedTrees"))) {
      QStringList names;
      for (const QJsonValue& name : List(root, "advertisedTrees", top)) {
        if (!name.isString()) throw Bad{top, QStringLiteral("\"advertisedTrees\" must hold texts")};
        names << name.toString();
      }
      made->SetAdvertisedTrees(names);
    }
    made->SetDirectoryAvailable(Flag(root, "directoryAvailable", true, top));
    // Called for its type check alone, and the result is dropped: "live": 1 is refused here,
    // though IsLive has quietly read it as false.
    Flag(root, "live", false, top);
    return made;
  } catch (const Bad& bad) {
    *error = bad.where + QStringLiteral(": ") + bad.what;
    return nullptr;
  } catch (const network::Failure& failure) {
    *error = failure.Message();
    return nullptr;
  }
}

// The text is parsed twice, once for the live flag and once for the network. A file that cannot be
// opened is reported with the system's reason.
std::unique_ptr<network::PrintNetwork> OpenNetworkFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read the network description: ") + file.errorString();
    return nullptr;
  }
  const QByteArray json = file.readAll();
  return Open(json, IsLive(json), error);
}

// The demo is live whatever its description says, since true is passed in place of IsLive. It
// comes from the program's own resources, so a failure is a mistake in the build: a debug build
// stops with the error text.
std::unique_ptr<network::PrintNetwork> OpenDemoNetwork() {
  QFile file(QStringLiteral(":/simnet/demo_network.json"));
  file.open(QIODevice::ReadOnly);
  QString error;
  auto opened = Open(file.readAll(), true, &error);
  Q_ASSERT_X(opened, "OpenDemoNetwork", qPrintable(error));
  return opened;
}

}  // namespace simnet
