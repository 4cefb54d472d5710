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

#include <QFile>
#include <QWindow>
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

void ShowMainWindow()
{
    BringUp(Form1);
}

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
    WindowJobUi ui;
    posix::FileSystem files;
    return RunOkCommand(request, ui, files);
}

} // namespace vortan
