// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vortan::platform {

// Runs `work` on a thread of its own and gives what it returns to `answer` on the interface thread,
// through the event loop, unless `context` is gone by then. The thread is detached: one stuck in a
// file system that does not answer can be neither joined nor stopped, and must not hold the window;
// it ends with the process at the latest. False, running nothing, when no thread can be had.
// Interface thread only.
template <typename Work, typename Answer> bool RunLater(QObject* context, Work work, Answer answer)
{
    // What the thread may still reach once `context` is gone: the receiver, cleared when it goes.
    struct Mailbox
    {
        std::mutex mutex;
        QObject* receiver = nullptr;
    };
    auto mailbox = std::make_shared<Mailbox>();
    auto* receiver = new QObject(context);
    mailbox->receiver = receiver;
    QObject::connect(receiver, &QObject::destroyed, [mailbox] {
        const std::lock_guard<std::mutex> lock(mailbox->mutex);
        mailbox->receiver = nullptr;
    });
    try {
        std::thread([mailbox, work = std::move(work), answer = std::move(answer)]() mutable {
            auto result = work();
            const std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (mailbox->receiver == nullptr)
                return;
            QMetaObject::invokeMethod(
                mailbox->receiver,
                [receiver = mailbox->receiver, answer = std::move(answer), result = std::move(result)]() mutable {
                    answer(std::move(result));
                    receiver->deleteLater();
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        delete receiver;
        return false;
    }
    return true;
}

} // namespace vortan::platform
