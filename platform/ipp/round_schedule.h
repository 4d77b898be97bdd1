#pragma once

#include "platform/ipp/pacing.h"

#include <QtGlobal>

#include <optional>

namespace ipp {

// A pause after failures: the first as long as the pacing's first back-off, each failure in a row
// doubling it up to the longest; a success ends it.
class BackOff {
 public:
  explicit BackOff(const Pacing& pacing) : first_(pacing.firstBackOff), longest_(pacing.longestBackOff) {}
  void Failed(Clock::time_point now);
  void Succeeded();
  bool Resting(Clock::time_point now) const { return now < until_; }
  Clock::time_point Until() const { return until_; }
  // The pause ends now; the next failure in a row still doubles it.
  void Interrupt() { until_ = {}; }

 private:
  std::chrono::milliseconds first_, longest_;
  std::chrono::milliseconds latest_{0};  // none since the latest success
  Clock::time_point until_;
};

// When a watcher looks at its server: once for each update pass, shortly before it is due (the
// time the latest round took and a little more), at once when a round is asked for, and never
// while it rests after a failed round. Rounds are numbered, so that a pass can wait for one begun
// after a given time. Everything is told the time: nothing here reads a clock or waits.
class RoundSchedule {
 public:
  // A round timed for a pass begins this long before it, at least and at most.
  static constexpr std::chrono::milliseconds kShortestLead{100}, kLongestLead{350};
  static constexpr std::chrono::milliseconds kLeadMargin{100};
  // A round that has run this long (a server slow to answer, or hung) is not waited for by a pass.
  static constexpr std::chrono::milliseconds kHungRound{1500};

  explicit RoundSchedule(const Pacing& pacing) : rest_(pacing) {}

  // The next update pass is expected at `at`; none when passes come only when asked for.
  void ExpectPass(std::optional<Clock::time_point> at) { expectedPass_ = at; }
  // Asks for a round not begun yet; its number.
  quint64 Ask();
  // The same, and a rest after failures ends now.
  quint64 AskWithoutRest();
  // When the next round is due, as seen at `now`; none: only once one is asked for.
  std::optional<Clock::time_point> Next(Clock::time_point now) const;
  // The round due begins at `now`; its number.
  quint64 Begin(Clock::time_point now);
  Clock::time_point Began() const { return began_; }
  void End(Clock::time_point now, bool failed);

  // What a pass must wait for so that what is kept shows the server as it was at `since` or later:
  // the number of a round (asked for here, when none under way will do), or none when what is kept
  // will do or no round can be waited for (resting after a failure, or a round that has hung).
  std::optional<quint64> Since(Clock::time_point since, Clock::time_point now);
  // Whether a pass waiting for `round` waits no more: it is done, or the rounds rest.
  bool Done(quint64 round, Clock::time_point now) const { return done_ >= round || rest_.Resting(now); }
  quint64 LatestDone() const { return done_; }

 private:
  std::chrono::milliseconds Lead() const;

  // Rounds are numbered: the latest asked for, the one under way (0: none) and the latest done.
  quint64 asked_ = 0, served_ = 0, done_ = 0;
  Clock::time_point began_;        // of the round under way
  Clock::time_point latestBegan_;  // of the latest round done, well or not
  std::chrono::milliseconds latestTook_{0};
  std::optional<Clock::time_point> expectedPass_;
  BackOff rest_;
};

}  // namespace ipp
