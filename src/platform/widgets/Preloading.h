// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace vortan::platform {

// Loads, on a thread of its own while the application and its main window are made, what the main
// window's first paint would otherwise load on the main thread while the user waits. Qt finds it
// loaded and does not load it again. The destructor waits for the thread.
class Preloading
{
public:
    enum class What
    {
        // The system's font configuration (fontconfig's settings and font lists), from before the
        // application object is made; wait() before anything draws or measures text, so that Qt
        // does not load it a second time meanwhile.
        FontConfig,
        // Qt's image plugins, from once the application object is made (it knows where they are),
        // to be destroyed before it. The group boxes' frame is a picture, and Qt asks every image
        // plugin before it reads one.
        ImagePlugins,
    };

    explicit Preloading(What what);
    ~Preloading();
    Preloading(const Preloading&) = delete;
    Preloading& operator=(const Preloading&) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace vortan::platform
