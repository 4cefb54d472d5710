// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogJob.h"

#include "Cryptics.h"
#include "KeyField.h"
#include "WindowSystem.h"
#include "Windows.h"
#include "crypteur.h"
#include "crypticx.h"
#include "decrypte.h"
#include "filejob/Messages.h"
#include "platform/widgets/MessageBoxes.h"
#include "progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vortan {

namespace {

// The job's boxes go to the program's message boxes, its progress to the progress window.
class WindowJobUi : public JobUi
{
public:
    void attention(const std::string& text) override { platform::Boxes().attention(QString::fromStdString(text)); }
    void error(const std::string& text, const std::string& cause) override
    {
        platform::Boxes().error(QString::fromStdString(text), QString::fromStdString(cause));
    }
    void message(const std::string& text) override { platform::Boxes().message(QString::fromStdString(text)); }
    bool askReplaceDestination() override
    {
        return platform::Boxes().attentionYesNo(QString::fromUtf8(messages::ReplaceDestination));
    }
    bool askReplaceProtectedDestination() override
    {
        return platform::Boxes().confirmation(QString::fromUtf8(messages::DestinationProtected));
    }

    void setGaugeMaximum(std::int64_t maximum) override { avance->Gauge1->setMaxValue(maximum); }
    void showProgress(JobOperation operation) override { avance->ShowOver(DialogWindow(operation)); }
    void setGaugeProgress(std::int64_t progress) override { avance->Gauge1->setProgress(progress); }
    void hideProgress() override { avance->hide(); }
};

std::string PathOf(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

} // namespace

QWidget* DialogWindow(JobOperation operation)
{
    switch (operation) {
    case JobOperation::SimpleScramble:
        return Form4;
    case JobOperation::KeyedScramble:
        return Form3;
    case JobOperation::Unscramble:
        break;
    }
    return form2;
}

void BringUp(QWidget* window)
{
    if (window != Form1 && window_system::CompositorPlacesWindows()) {
        // The compositor places a window transient for another over it.
        window->winId();
        window->windowHandle()->setTransientParent(Form1->windowHandle());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

class JobInputGate;

// What the job's thread and the interface thread share; whoever lets go last frees it. The job's
// thread has the request and the files to itself.
struct JobRun
{
    FileJobRequest request;
    posix::FileSystem files;
    WindowJobUi shown;                     // interface thread only
    std::atomic<bool> stop{false};         // the user asked the job to end
    std::atomic<bool> abandoned{false};    // the window no longer waits for the job's thread
    JobOutcome outcome = JobOutcome::Quit; // interface thread only, like the two below
    QEventLoop* loop = nullptr;
    JobInputGate* gate = nullptr;

    // Runs `step` on the interface thread, through its event loop; false when the window has let
    // go of the job and nothing will run.
    bool post(std::function<void()> step)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (receiver == nullptr)
            return false;
        QMetaObject::invokeMethod(receiver, std::move(step), Qt::QueuedConnection);
        return true;
    }
    void setReceiver(QObject* object)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        receiver = object;
    }

private:
    std::mutex mutex;
    QObject* receiver = nullptr;
};

// Installed on the application while a job runs. The user's input to the program's windows is
// dropped, but for the message boxes the job shows, which answer its questions; the window
// manager's close request asks the job to end.
class JobInputGate : public QObject
{
    static bool IsBoxWindow(const QObject* object)
    {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [object](const QWidget* window) {
            return (window == object || window->windowHandle() == object) &&
                   qobject_cast<const QMessageBox*>(window) != nullptr;
        });
    }

public:
    explicit JobInputGate(JobRun& run) : m_run(run) { QCoreApplication::instance()->installEventFilter(this); }
    ~JobInputGate() override { QCoreApplication::instance()->removeEventFilter(this); }
    JobInputGate(const JobInputGate&) = delete;
    JobInputGate& operator=(const JobInputGate&) = delete;

    // Called first from here on: the progress window drops input with a gate of its own.
    void putFirst()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window of the program asked to close through the window system: the window manager's
        // request, or a box closing itself, which goes the same way and is let through.
        if (event->type() == QEvent::Close && event->spontaneous() && !IsBoxWindow(watched)) {
            requestStop();
            return true;
        }
        // Judged at the widget: the window system's windows hand their input on to their widgets.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget == nullptr || !IsUserInput(event))
            return false;
        return qobject_cast<const QMessageBox*>(widget->window()) == nullptr;
    }

private:
    // The job ends at its next step, its new file removed. One stuck in a file system that does
    // not answer is let go after a moment: it ends on its own, as cleanly, when that file system
    // answers or the program ends.
    void requestStop()
    {
        m_run.stop = true;
        QTimer::singleShot(StopGrace, this, [this] {
            m_run.abandoned = true;
            m_run.outcome = JobOutcome::Cancelled;
            m_run.loop->quit();
        });
    }

    static constexpr std::chrono::milliseconds StopGrace{500};
    JobRun& m_run;
};

// The job's questions and reports, made on the job's thread and answered on the interface thread
// through its event loop: the interface thread never waits for the job. Each question waits for
// its answer, watching whether the window still waits for the job.
class QueuedJobUi : public JobUi
{
public:
    explicit QueuedJobUi(std::shared_ptr<JobRun> run) : m_run(std::move(run)) {}

    void attention(const std::string& text) override
    {
        ask([&] { m_run->shown.attention(text); });
    }
    void error(const std::string& text, const std::string& cause) override
    {
        ask([&] { m_run->shown.error(text, cause); });
    }
    void message(const std::string& text) override
    {
        ask([&] { m_run->shown.message(text); });
    }
    bool askReplaceDestination() override
    {
        bool yes = false;
        ask([&] { yes = m_run->shown.askReplaceDestination(); });
        return yes;
    }
    bool askReplaceProtectedDestination() override
    {
        bool yes = false;
        ask([&] { yes = m_run->shown.askReplaceProtectedDestination(); });
        return yes;
    }
    void setGaugeMaximum(std::int64_t maximum) override
    {
        m_maximum = maximum;
        m_percentTold = -1;
        ask([&] { m_run->shown.setGaugeMaximum(maximum); });
    }
    void showProgress(JobOperation operation) override
    {
        ask([&] {
            m_run->shown.showProgress(operation);
            m_run->gate->putFirst();
        });
    }
    // Told to the gauge through the event loop, once per whole percent, so that each percent is
    // shown and announced as the job reaches it; the job does not wait.
    void setGaugeProgress(std::int64_t progress) override
    {
        const std::int64_t percent = m_maximum > 0 ? progress * 100 / m_maximum : 0;
        if (percent == m_percentTold)
            return;
        m_percentTold = percent;
        m_run->post([run = m_run, progress] { run->shown.setGaugeProgress(progress); });
    }
    void hideProgress() override
    {
        ask([&] { m_run->shown.hideProgress(); });
    }
    bool cancelRequested() override { return m_run->stop; }

private:
    // Runs `step` on the interface thread and waits for it; nothing once the window has let go of
    // the job. While this waits, `step` has either run or not been reached: only the interface
    // thread lets go, and `step` looks first.
    void ask(const std::function<void()>& step)
    {
        if (m_run->abandoned)
            return;
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> answered = done->get_future();
        if (!m_run->post([&step, done, run = m_run] {
                if (!run->abandoned)
                    step();
                done->set_value();
            }))
            return;
        while (answered.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (m_run->abandoned)
                return;
    }

    std::shared_ptr<JobRun> m_run;
    std::int64_t m_maximum = 0;
    std::int64_t m_percentTold = -1;
};

} // namespace

JobOutcome RunDialogOk(JobOperation operation, ScrambleKind kind, const QString& keyText)
{
    FileJobRequest request;
    request.operation = operation;
    request.kind = kind;
    // The key fields refuse characters that Windows-1252 does not hold as they are typed or pasted,
    // but a screen reader can put any text in them: a key with such characters is refused here,
    // naming them, before any other check. A keyless kind ignores the field, whatever it holds.
    if (IsKeyedKind(kind)) {
        KeyText key = ReadKeyText(keyText);
        if (!key.unusable.isEmpty()) {
            platform::Boxes().attention(UnusableKeyMessage(key.unusable));
            return JobOutcome::KeyRefused;
        }
        request.key = std::move(key.bytes);
    }
    request.sourcePath = PathOf(Form1->filesource->text());
    request.destinationPath = PathOf(Form1->filedestin->text());

    // The job runs on a thread of its own, since any of its files may lie on a file system that
    // does not answer; the window waits for it in an event loop of its own, as a modal box does.
    auto run = std::make_shared<JobRun>();
    run->request = std::move(request);
    QEventLoop loop;
    QObject receiver;
    JobInputGate gate(*run);
    run->loop = &loop;
    run->gate = &gate;
    run->setReceiver(&receiver);
    try {
        std::thread([run] {
            QueuedJobUi ui(run);
            const JobOutcome outcome = RunOkCommand(run->request, ui, run->files);
            run->post([run, outcome] {
                if (run->abandoned)
                    return;
                run->outcome = outcome;
                run->loop->quit();
            });
        }).detach();
    } catch (const std::system_error&) {
        run->setReceiver(nullptr);
        return RunOkCommand(run->request, run->shown, run->files); // no thread to be had: here
    }
    loop.exec();
    run->setReceiver(nullptr);
    run->abandoned = true; // whatever the job's thread still asks goes unanswered
    return run->outcome;
}

} // namespace vortan
