// The manager's pictures, kept in the program's resources.
#pragma once

#include <QPixmap>
#include <QString>

// Makes the resources known; call it before the first picture is loaded
// (the manager's code lives in a static library, whose resources are not
// registered on their own).
void InitManagerResources();

// Picture loaded from the resources with the colour of its bottom-left
// pixel drawn transparent.
QPixmap TransparentPicture(const QString& resource);
