// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Music.h"
#include "platform/music/MediaPlayer.h"
#include "ui_crypteur.h"

#include <QMainWindow>
#include <QMimeData>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vortan {

// The main window: the Source and Destination panes, whose path fields feed every file job, and
// the commands that open the dialogs and the about box.
class TForm1 : public QMainWindow, public Ui::TForm1
{
    Q_OBJECT

public:
    // When the panes read the start folder: during the window's creation, or once the reading that
    // start-up began has ended (the window may show before), when one is under way.
    enum class PanesStart
    {
        Now,
        WhenRead,
    };
    explicit TForm1(QWidget* parent = nullptr, PanesStart panesStart = PanesStart::Now);

    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    platform::MediaPlayer Player; // the background tune's device, open once it has loaded, until exit

    void FormCreate();
    void FormShow();
    void drivesourceChange();
    void DrivedestinChange();
    void DirectorysourceChange();
    void DirectorydestinChange();
    void ListesourceChange();
    void ListedestinChange();
    void Timer1Timer();
    void CryptersClick();
    void cryptercClick();
    void DecrypterClick();
    void Apropos1Click();
    void HelpClick();
    void QuitterClick();
    void Musique1Click();
    void Pause1Click();
    void Timer2Timer();

    // The volume each pane's directory list was last switched to without error.
    QString lastdrivesource;
    QString lastdrivedestin;

    BackgroundMusic& music() { return *m_music; }

    // As if picked by hand in the Source pane: its volume, its folder, then the file in the list.
    // A folder that cannot be entered leaves the pane as it is; a file the list does not show (a
    // hidden one) is still named in the path field; a folder is entered alone.
    void chooseSourceFile(const QString& path);
    // The same in the Destination pane: the file's folder is entered and its name follows it in
    // the path field; a folder is entered alone.
    void chooseDestinationFile(const QString& path);
    // Runs `step` once the panes show the start folder: at once, or when they come to.
    void whenPanesStarted(std::function<void()> step);

signals:
    // Once, a tenth of a second after the window's first paint (or after a second from its first
    // showing, when the window manager has not let it paint by then), so that the window reaches
    // the screen first: what start-up put off so that the window shows at once can be done now.
    void settled();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void StartPanes();
    // StartPanes() once the start-up reading has ended, or has taken FolderTimeLimit: reporting
    // nothing, as at creation; then what waited for the panes.
    void startPanesWhenRead();
    enum class Pane
    {
        None,
        Source,
        Destination,
    };
    // The pane at `at`, in this window's coordinates, or the pane of the path field `field`.
    Pane paneAt(const QPoint& at, QObject* field = nullptr) const;
    // The local file or folder a drag brings that `pane` takes; empty otherwise.
    QString droppable(const QMimeData* dragged, Pane pane) const;
    // Takes a drop onto `pane`; false when refused.
    bool takeDrop(const QMimeData* dragged, Pane pane);
    // Whether `event`, sent to the path field `field`, was a drag or drop that this window took.
    bool dragOntoField(QObject* field, QEvent* event);

    // Emits settled() a little later, the first time only.
    void settle();

    std::unique_ptr<BackgroundMusic> m_music;
    bool m_settling = false;
    bool m_panesJustRead = true; // until the first showing: the panes hold what they read at start
    // Until the panes have read the start folder: drops the user's input to them.
    QObject* m_panesGate = nullptr;
    std::vector<std::function<void()>> m_afterPanes;
    // Where the window stood when it was last hidden; set until it is back on the screen.
    std::optional<QPoint> m_returnTo;
};

} // namespace vortan
