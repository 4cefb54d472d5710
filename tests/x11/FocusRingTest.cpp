// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The focus ring on the screen: the bright frame around the control that has the keyboard focus,
// read from the screen's pixels while the real program runs on a real X server.
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using vortan::test::MainTitle;
using vortan::test::ScrambleTitle;
using vortan::test::SeenWindow;
using vortan::test::X11Desktop;

namespace {

const QSize SimpleScrambleClient(313, 146);

constexpr int RingWidth = 2; // pixels, outside the control

// The radio buttons of the simple scrambling dialog, in its client area.
const QRect RadioCS(59, 23, 188, 17);
const QRect RadioOM(59, 47, 196, 17);

bool IsAqua(QRgb pixel)
{
    return qRed(pixel) < 60 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

// The share of the ring's pixels around `control` (grabbed with the ring's width around it) that
// are aqua.
double RingShare(const QImage& around)
{
    int ring = 0;
    int aqua = 0;
    for (int y = 0; y < around.height(); ++y) {
        for (int x = 0; x < around.width(); ++x) {
            const bool onRing =
                x < RingWidth || y < RingWidth || x >= around.width() - RingWidth || y >= around.height() - RingWidth;
            if (!onRing)
                continue;
            ++ring;
            aqua += IsAqua(around.pixel(x, y)) ? 1 : 0;
        }
    }
    return ring == 0 ? 0.0 : double(aqua) / ring;
}

class FocusRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.isOpen()) << "no X server (DISPLAY)";
        ASSERT_TRUE(m_work.isValid());
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(5000))
                m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    // Starts the program and waits for its main window; a box shown while it starts (no tune, no
    // sound device) is acknowledged.
    void start()
    {
        m_program.setWorkingDirectory(m_work.path());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(QStringLiteral(VORTAN_PROGRAM), {});
        ASSERT_TRUE(m_program.waitForStarted());
        ASSERT_TRUE(m_desktop.waitForAcknowledgingBoxes(MainTitle, QStringLiteral("Vortan")).has_value());
    }

    // The screen around `control` (client coordinates of `dialog`), the ring's width included;
    // kept as a picture when VORTAN_SCREENSHOT_DIR names a folder.
    QImage around(const SeenWindow& dialog, const QRect& control, const QString& name) const
    {
        const QRect area =
            control.translated(dialog.client.topLeft()).adjusted(-RingWidth, -RingWidth, RingWidth, RingWidth);
        const QImage image = m_desktop.grab(area);
        const QString folder = qEnvironmentVariable("VORTAN_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            m_desktop.grab(dialog.outer).save(QDir(folder).filePath(name + QStringLiteral("-dialog.png")));
        }
        return image;
    }

    // Waits until the ring's share around `control` passes `check`, the window manager and the
    // program taking their time to draw.
    double settledShare(const SeenWindow& dialog, const QRect& control, const QString& name,
                        const std::function<bool(double)>& check) const
    {
        double share = 0;
        X11Desktop::waitUntil(
            [&] {
                share = RingShare(around(dialog, control, name));
                return check(share);
            },
            std::chrono::seconds(5));
        return share;
    }

    X11Desktop m_desktop;
    QTemporaryDir m_work;
    QProcess m_program;
};

// The simple scrambling dialog opens with the focus on its selected radio button: the ring is
// around it at once. The arrow key moves the focus (and the choice) to the other one: the ring
// follows it.
TEST_F(FocusRingTest, RadioButtonWithTheFocusHasTheRing)
{
    start();
    m_desktop.key(QStringLiteral("ctrl+s"));
    const auto dialog = m_desktop.waitFor(ScrambleTitle, SimpleScrambleClient);
    ASSERT_TRUE(dialog.has_value());

    const auto ringed = [](double share) { return share > 0.9; };
    const auto bare = [](double share) { return share < 0.1; };
    EXPECT_GT(settledShare(*dialog, RadioCS, QStringLiteral("opened"), ringed), 0.9) << "no ring on opening";
    EXPECT_LT(settledShare(*dialog, RadioOM, QStringLiteral("opened"), bare), 0.1);

    m_desktop.key(QStringLiteral("Down"));
    EXPECT_GT(settledShare(*dialog, RadioOM, QStringLiteral("down"), ringed), 0.9) << "the ring did not follow";
    EXPECT_LT(settledShare(*dialog, RadioCS, QStringLiteral("down"), bare), 0.1);

    m_desktop.key(QStringLiteral("alt+q"));
    EXPECT_TRUE(m_desktop.waitGone(ScrambleTitle));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
