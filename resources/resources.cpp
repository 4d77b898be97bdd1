/*
 * Builds the program's icons from SVG files in the Qt resources, addressed by ":/" paths. Every
 * icon goes through one helper, which registers its file at two sizes. The node and class lists
 * are made on the first call and then handed out as implicitly shared copies, while the single
 * pictures are made anew on each call. Files are picked by position in a name table, so the tables
 * must keep the order of the enums and ordinals that index them.
 */
#include "resources/resources.h"

#include "platform/network/object_class.h"

#include <QPixmap>

#include <iterator>

namespace resources {
namespace {

// A picture of `size` pixels, given at twice its size too.
QIcon Picture(const QString& file, int size = 16) {
  QIcon icon;
  // The default size of 16 registers the file at 16x16 and 32x32.
  for (int scale : {1, 2}) icon.addFile(file, QSize(size, size) * scale);
  return icon;
}

}  // namespace

QList<QIcon> NodeImages() {
  static const QList<QIcon> images = [] {
    QList<QIcon> made;
    // Only the position counts, not the digit in the file name: kHeldImage is 3 and gets
    // ":/nodes/3_held.svg".
    static constexpr const char* kNames[] = {"0_queue", "1_printing", "2_ready", "3_held", "4_other"};
    static_assert(std::size(kNames) == kOtherImage + 1, "one picture for each NodeImage");
    for (const char* name : kNames) made << Picture(QStringLiteral(":/nodes/%1.svg").arg(QLatin1String(name)));
    return made;
  }();
  return images;
}

QIcon ProgramIcon() { return Picture(QStringLiteral(":/spoolwarden.svg")); }

QList<QIcon> ClassImages() {
  // The place in this table is the class ordinal, so a new class needs its name at the matching
  // place, not simply at the end.
  static constexpr const char* kNames[] = {"00_afp_server",
                                           "01_alias",
                                           "02_bindery_object",
                                           "03_bindery_queue",
                                           "04_computer",
                                           "05_country",
                                           "06_directory_map",
                                           "07_external_entity",
                                           "08_group",
                                           "09_list",
                                           "10_locality",
                                           "11_message_routing_group",
                                           "12_messaging_server",
                                           "13_ncp_server",
                                           "14_organization",
                                           "15_organizational_role",
                                           "16_organizational_unit",
                                           "17_printer",
                                           "18_print_server",
                                           "19_profile",
                                           "20_queue",
                                           "21_server",
                                           "22_top",
                                           "23_unknown",
                                           "24_user",
                                           "25_volume",
                                           "26_tree",
                                           "27_file",
                                           "28_directory",
                                           "29_queue_job"};
  // Stops the build when the number of classes and of pictures differ; it does not check their
  // order.
  static_assert(std::size(kNames) == network::kObjectClassCount);
  static const QList<QIcon> images = [] {
    QList<QIcon> made;
    for (const char* name : kNames) made << Picture(QStringLiteral(":/classes/%1.svg").arg(QLatin1String(name)));
    return made;
  }();
  return images;
}

QIcon BoxPicture(BoxPictureKind kind) {
  static constexpr const char* kNames[] = {"information", "warning", "critical", "question",
                                           "ok",          "cancel",  "yes",      "no"};
  static_assert(std::size(kNames) == kNoButton + 1, "one picture for each BoxPictureKind");
  // The kind is the index itself, so it must be one of the enumerators. kQuestionIcon (3) gives
  // "question" at 32 and 64 pixels, kOkButton (4) gives "ok" at 16 and 32.
  return Picture(QStringLiteral(":/boxes/%1.svg").arg(QLatin1String(kNames[kind])), kind <= kQuestionIcon ? 32 : 16);
}

}  // namespace resources
