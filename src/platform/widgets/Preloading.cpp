// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preloading.h"

#include <QBuffer>
#include <QImageReader>
#include <fontconfig/fontconfig.h>

namespace vortan::platform {

namespace {

void Join(std::thread& thread)
{
    if (thread.joinable())
        thread.join();
}

} // namespace

// FcInit is what Qt's font database calls first; once the configuration is loaded, it returns
// at once. A failure here is Qt's to meet and report, as it would without this thread.
FontConfigLoading::FontConfigLoading() : m_thread([] { FcInit(); }) {}

FontConfigLoading::~FontConfigLoading()
{
    Join(m_thread);
}

void FontConfigLoading::wait()
{
    Join(m_thread);
}

// Bytes of no known format: to judge them, the reader makes every image plugin, which Qt keeps
// for the whole program.
ImagePluginLoading::ImagePluginLoading()
    : m_thread([] {
          QByteArray bytes(16, '\0');
          QBuffer buffer(&bytes);
          buffer.open(QIODevice::ReadOnly);
          QImageReader(&buffer).canRead();
      })
{
}

ImagePluginLoading::~ImagePluginLoading()
{
    Join(m_thread);
}

} // namespace vortan::platform
