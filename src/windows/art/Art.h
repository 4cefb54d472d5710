#pragma once

#include <QIcon>
#include <QPixmap>

namespace vortan::art {

// The program's window icon: drawn at 16, 32 and 48 px (and 256 for the desktop entry).
QIcon WindowIcon();

// The icon at one size, drawn for that size: the smallest sizes drop the details that would only
// turn into mud. `size` is clamped to 8..1024.
QPixmap WindowIconPixmap(int size);

// The about box's picture, 120 x 91 pixels, on a black background.
QPixmap AboutPicture();

} // namespace vortan::art
