// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

class QPainter;

namespace vortan::art {

// The program's window icon: drawn at 16, 32 and 48 px (and 256 for the desktop entry).
QIcon WindowIcon();

// The icon at one size, drawn for that size: the smallest sizes drop the details that would only
// turn into mud. `size` is clamped to 8..1024.
QPixmap WindowIconPixmap(int size);
// The same picture as an image: needs no running application, so build tools can write it out.
QImage WindowIconImage(int size);
// The drawn icon (not the hand-set 16 px one) with the details of a `size`-pixel icon, painted on a
// 32 x 32 grid: the caller scales `painter` to its target, a scalable one included.
void PaintWindowIcon(QPainter& painter, int size);

// The about box's picture, 120 x 91 pixels, on a black background.
QPixmap AboutPicture();

} // namespace vortan::art
