// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One simple scrambling through the real windows: the main window's paths, Form4's OK, the
// progress window on the screen, every box answered at once. Prints the job's wall time in
// milliseconds (from OK to the dialog's end) on standard output.
//
//   vortan-gui-job-bench SOURCE DESTINATION
#include "Cryptics.h"
#include "Startup.h"
#include "Windows.h"
#include "crypteur.h"
#include "platform/widgets/MessageBoxes.h"

#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

namespace {

class AnsweredBoxes : public vortan::platform::MessageBoxes
{
public:
    void attention(const QString& /*text*/) override {}
    bool attentionYesNo(const QString& /*text*/) override { return true; }
    void error(const QString& text, const QString& details) override
    {
        std::fprintf(stderr, "%s %s\n", qPrintable(text), qPrintable(details));
    }
    bool confirmation(const QString& /*text*/) override { return true; }
    void message(const QString& /*text*/) override {}
    void applicationError(const QString& /*text*/) override {}
};

} // namespace

int main(int argc, char** argv)
{
    using namespace vortan;
    VortanApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vortan-gui-job-bench SOURCE DESTINATION\n");
        return 2;
    }
    SetUpApplication(application);
    AnsweredBoxes boxes;
    platform::SetMessageBoxes(&boxes);
    CreateWindows();
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 1;
    QTest::qWait(50); // the first tick of Timer1 fills the destination; ours replaces it
    Form1->filesource->setText(QString::fromLocal8Bit(argv[1]));
    Form1->filedestin->setText(QString::fromLocal8Bit(argv[2]));
    Form1->CryptersClick();
    if (!QTest::qWaitForWindowExposed(Form4))
        return 1;

    QElapsedTimer timer;
    timer.start();
    Form4->bOkClick();
    const qint64 elapsedNs = timer.nsecsElapsed();
    std::printf("%.3f\n", static_cast<double>(elapsedNs) / 1e6);
    DestroyWindows();
    platform::SetMessageBoxes(nullptr);
    return 0;
}
