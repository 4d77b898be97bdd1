#include "platform/network/fresh_reads.h"

namespace network {
namespace {
int depth = 0;  // the window's thread alone reads queues
}  // namespace

FreshReads::FreshReads() { ++depth; }
FreshReads::~FreshReads() { --depth; }
bool ReadsMustBeFresh() { return depth > 0; }

}  // namespace network
