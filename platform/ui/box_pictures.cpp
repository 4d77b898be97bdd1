#include "platform/ui/box_pictures.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace ui {
namespace {

// The application's style with some of its standard pictures given.
class BoxPictureStyle : public QProxyStyle {
 public:
  // Over a style of its own, of the kind the application has: the proxy owns its base.
  BoxPictureStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

  void SetPictures(std::map<StandardPixmap, QIcon> pictures) { pictures_ = std::move(pictures); }

  QIcon standardIcon(StandardPixmap picture, const QStyleOption* option, const QWidget* widget) const override {
    const auto given = pictures_.find(picture);
    return given != pictures_.end() ? given->second : QProxyStyle::standardIcon(picture, option, widget);
  }

 private:
  std::map<StandardPixmap, QIcon> pictures_;
};

}  // namespace

void UseBoxPictures(std::map<QStyle::StandardPixmap, QIcon> pictures) {
  auto* style = dynamic_cast<BoxPictureStyle*>(QApplication::style());
  if (!style) {
    style = new BoxPictureStyle;
    QApplication::setStyle(style);  // which the application owns from now on
  }
  style->SetPictures(std::move(pictures));
}

}  // namespace ui
