#pragma once

// What the program tells the desktop of the watched queues: printers that need attention while
// they do, and what happens to the user's own jobs.

#include "platform/network/print_network.h"
#include "platform/ui/desktop_notices.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class AttentionNotices : public QObject {
  Q_OBJECT
 public:
  // `user` is the program's user as servers name job owners (the last part of an owner's path);
  // `show` is called with a queue's full name when the user clicks one of its notices.
  AttentionNotices(QString user, std::function<void(const QString& queue)> show, QObject* parent = nullptr);

  // The notice of the user's own job held for authentication offers "Authenticate...", which
  // calls `authenticate` with the queue's full name and the job's id; without one it is not
  // offered.
  void OfferAuthentication(std::function<void(const QString& queue, const QString& job)> authenticate);

  // What one read of a queue found: its state and its jobs. A state and a read seen before are
  // not looked at again.
  void Read(const network::QueueState& state, const network::JobsRead& jobs);
  // Gives up the reads last seen of each queue, for the program's end: nothing is noticed of
  // their jobs any more.
  std::vector<network::JobsRead> TakeReads();

  // New notices a minute at the most, of each kind: those that need attention (a printer's
  // problem, an own job held for authentication or aborted) and routine ones (a job printed or
  // cancelled, a problem cleared), which never take the others' turns and are summed up first.
  // Those beyond are summed up, one notice of each kind.
  static constexpr int kPerMinute = 3;
  static constexpr int kRoutinePerMinute = 2;
  // The printers a sum of those that need attention names; the rest it counts.
  static constexpr int kNamedInSum = 10;

 private:
  struct Queue {
    std::optional<network::QueueState> state;  // as last read
    network::JobsRead jobs;
    QSet<QString> attention;                  // keys of what needs attention now
    std::map<QString, network::Job> ownJobs;  // by id, as last read
    std::deque<network::Job> unsettled;       // left the list, how they ended not known yet
  };
  static constexpr std::size_t kMostUnsettled = 16;

  void ReadPrinter(Queue& queue, const network::QueueState& state);
  void ReadJobs(Queue& queue, const network::QueueState& state, const std::vector<network::Job>& jobs);
  // `cancelledBy`: who cancelled it, when the network says.
  void JobEnded(const network::QueueState& state, const network::Job& job, const QString& cancelledBy = {});
  static bool Ended(const network::Job& job);
  bool Settled(const network::QueueState& state, const network::Job& job);
  void Settle(Queue& queue, const network::QueueState& state);
  // The turns a kind of notice has had in the last minute.
  struct Turns {
    int perMinute;
    std::deque<QDeadlineTimer> taken;  // when each stops counting
    bool Take();
  };

  // A new notice that needs attention, unless too many came this minute: then it is summed up.
  void Notice(const QString& key, const QString& summary, const QString& body, ui::Urgency urgency,
              const QList<ui::NoticeAction>& actions = {});
  // The same of a routine one; its sum counts it under its queue.
  void Routine(const QString& key, const QString& summary, const QString& body, ui::Urgency urgency);
  void Cleared(const QString& key, const QString& summary, const QString& body);
  void SumUp();
  void ShowSummaries();
  QStringList Printers(const QStringList& keys) const;
  bool Own(const network::Job& job) const;

  ui::DesktopNotices notices_;
  QString user_;
  std::function<void(const QString&)> show_;
  std::function<void(const QString&, const QString&)> authenticate_;
  std::map<QString, Queue> queues_;  // by full name
  QSet<QString> sent_;               // keys of notices shown that last
  QStringList summed_;               // keys of notices that need attention summed up instead, in turn
  QStringList routineSummed_;        // keys of routine notices summed up since their last sum
  QString summaryQueue_;             // the queue a click on a sum brings up
  QString routineSummaryQueue_;
  Turns turns_{kPerMinute, {}};
  Turns routineTurns_{kRoutinePerMinute, {}};
  QTimer summary_;
};
