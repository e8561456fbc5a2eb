/*
 * Loads pictures from the program's resources and makes one colour of each picture transparent.
 */
#include "ManagerPictures.h"

#include <QBitmap>
#include <QImage>

void InitManagerResources() { Q_INIT_RESOURCE(VarnelManager); }

QPixmap TransparentPicture(const QString& resource) {
  QPixmap picture(resource);
  // A resource that fails to load comes back as a null pixmap, with no mask.
  if (picture.isNull()) return picture;
  const QImage image = picture.toImage();
  // The bottom-left pixel decides the colour, and every pixel of that colour becomes transparent.
  const QColor transparent = image.pixelColor(0, image.height() - 1);
  picture.setMask(picture.createMaskFromColor(transparent, Qt::MaskInColor));
  return picture;
}
