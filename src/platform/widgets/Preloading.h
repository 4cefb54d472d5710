// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// What the main window's first paint would otherwise load on the main thread while the user
// waits, loaded on threads of their own while the application and its main window are made. Qt
// finds them loaded and does not load them again. Each destructor waits for its thread.
namespace vortan::platform {

// The system's font configuration (fontconfig's settings and font lists), from before the
// application object is made.
class FontConfigLoading
{
public:
    FontConfigLoading();
    ~FontConfigLoading();
    FontConfigLoading(const FontConfigLoading&) = delete;
    FontConfigLoading& operator=(const FontConfigLoading&) = delete;

    // Returns once the configuration is loaded: call it before anything draws or measures text,
    // so that Qt does not load it a second time meanwhile.
    void wait();

private:
    std::thread m_thread;
};

// Qt's image plugins, from once the application object is made (it knows where they are), to be
// destroyed before it. The group boxes' frame is a picture, and Qt asks every image plugin before
// it reads one.
class ImagePluginLoading
{
public:
    ImagePluginLoading();
    ~ImagePluginLoading();
    ImagePluginLoading(const ImagePluginLoading&) = delete;
    ImagePluginLoading& operator=(const ImagePluginLoading&) = delete;

private:
    std::thread m_thread;
};

} // namespace vortan::platform
