#pragma once

namespace network {

// Classes of directory objects, in the order whose ordinals the directory components and their
// pictures use.
enum class ObjectClass : int {
  AFPServer,
  Alias,
  BinderyObject,
  BinderyQueue,
  Computer,
  Country,
  DirectoryMap,
  ExternalEntity,
  Group,
  List,
  Locality,
  MessageRoutingGroup,
  MessagingServer,
  NcpServer,
  Organization,
  OrganizationalRole,
  OrganizationalUnit,
  Printer,
  PrintServer,
  Profile,
  Queue,
  Server,
  Top,
  Unknown,
  User,
  Volume,
  Tree,
  File,
  Directory,
  QueueJob,
};
inline constexpr int kObjectClassCount = 30;

}  // namespace network
