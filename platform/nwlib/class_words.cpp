/*
 * Gives the English words for a directory object's class by using the class ordinal as an index
 * into a fixed list. An ordinal outside the list gets the words for the unknown class, so there is
 * always a text to show.
 */
#include "platform/nwlib/class_words.h"

#include <iterator>

namespace nwlib {

QString ClassWords(network::ObjectClass objectClass) {
  // By class ordinal.
  static constexpr const char* kWords[] = {"AFP server",
                                           "alias",
                                           "bindery object",
                                           "bindery queue",
                                           "computer",
                                           "country",
                                           "directory map",
                                           "external entity",
                                           "group",
                                           "list",
                                           "locality",
                                           "message routing group",
                                           "messaging server",
                                           "NCP server",
                                           "organization",
                                           "organizational role",
                                           "organizational unit",
                                           "printer",
                                           "print server",
                                           "profile",
                                           "print queue",
                                           "server",
                                           "top",
                                           "object of unknown class",
                                           "user",
                                           "volume",
                                           "directory tree",
                                           "file",
                                           "directory",
                                           "print job"};
  // Checks the number of names, not their order: a class inserted in the middle of the enum needs
  // its words at the same place here, or the classes after it get their neighbour's words.
  static_assert(std::size(kWords) == network::kObjectClassCount, "one name per class");
  // The unsigned conversion turns a negative ordinal into a huge one, so the single comparison
  // below covers both ends: -1 and 30 both fall back to the unknown class.
  const auto at = static_cast<std::size_t>(objectClass);
  const auto unknown = static_cast<std::size_t>(network::ObjectClass::Unknown);
  return QLatin1String(kWords[at < std::size(kWords) ? at : unknown]);
}

}  // namespace nwlib
