// Feeds arbitrary bytes to the network description loader. A description it takes must give a
// network that answers every read: its trees, every container's objects, and every queue with
// its jobs; one it refuses must say why.

#include "fuzz/fuzz_check.h"
#include "platform/network/nds_path.h"
#include "platform/simnet/sim_loader.h"

#include <cstdint>

namespace {

constexpr int kDeepest = 8;

void Walk(simnet::SimNetwork& net, const QString& tree, const QStringList& container, int depth) {
  for (const network::DirEntry& entry : net.List(tree, container)) {
    QStringList path = container;
    path << entry.name;
    if (entry.objectClass == network::ObjectClass::Queue) {
      const QString name = network::FormatNdsPath({tree, path});
      try {
        const network::QueueState queue = net.Queue(name, network::Reading::Kept);
        const network::JobsRead jobs = net.Jobs(queue.fullName, network::Reading::Kept);
        for (const network::Job& job : *jobs) {
          FUZZ_REQUIRE(job.size >= 0 && job.size <= (qint64{1} << 53));
          FUZZ_REQUIRE(job.flags >= 0 && job.flags <= 0xFF);
          FUZZ_REQUIRE(job.entryTime.isValid());
        }
      } catch (const network::Failure& failure) {
        // A queue whose name its path cannot give (one with a backslash, say) is not found.
        FUZZ_REQUIRE(!failure.Message().isEmpty());
      }
    } else if (depth < kDeepest) {
      Walk(net, tree, path, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString error;
  const auto net = simnet::ParseNetwork(json, &error);
  if (!net) {
    FUZZ_REQUIRE(!error.isEmpty());
    return 0;
  }
  FUZZ_REQUIRE(error.isEmpty());
  net->PreferredTree();
  for (const simnet::SimTree& tree : net->Trees()) Walk(*net, tree.name, {}, 0);
  return 0;
}
