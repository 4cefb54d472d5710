// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preloading.h"

#include <QBuffer>
#include <QImageReader>
#include <fontconfig/fontconfig.h>

namespace vortan::platform {

namespace {

// FcInit is what Qt's font database calls first; once the configuration is loaded, it returns
// at once. A failure here is Qt's to meet and report, as it would without this thread.
void LoadFontConfig()
{
    FcInit();
}

// Bytes of no known format: to judge them, the reader makes every image plugin, which Qt keeps
// for the whole program.
void LoadImagePlugins()
{
    QByteArray bytes(16, '\0');
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader(&buffer).canRead();
}

} // namespace

Preloading::Preloading(What what) : m_thread(what == What::FontConfig ? &LoadFontConfig : &LoadImagePlugins) {}

Preloading::~Preloading()
{
    wait();
}

void Preloading::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace vortan::platform
