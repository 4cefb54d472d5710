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

class PaneInputGate;

// What a path names, as a lookup on a thread found it.
enum class PathKind
{
    Unknown, // not looked up yet
    Other,   // missing, or neither a file nor a folder
    File,
    Folder,
};

// The main window: the Source and Destination panes, whose path fields feed every file job, and
// the commands that open the dialogs and the about box.
class TForm1 : public QMainWindow, public Ui::TForm1
{
    Q_OBJECT

public:
    // The panes open on `startFolder` (empty: the current directory) once it has answered: the
    // window may show before, and keys typed at the panes meanwhile wait for them.
    explicit TForm1(QWidget* parent = nullptr, const QString& startFolder = {});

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
    const BackgroundMusic& music() const { return *m_music; }

    // As if picked by hand in the Source pane: its volume, its folder, then the file in the list.
    // A folder that cannot be entered (or does not answer) leaves the pane as it is and is
    // reported; a file the list does not show (a hidden one) is still named in the path field; a
    // folder is entered alone.
    void chooseSourceFile(const QString& path);
    // The same in the Destination pane: the file's folder is entered and its name follows it in
    // the path field; a folder is entered alone.
    void chooseDestinationFile(const QString& path);
    // Runs `step` once the panes show the start folder: at once, or when they come to.
    void whenPanesStarted(std::function<void()> step);
    // Whether the panes show the start folder and the tune has been looked up (found or not).
    bool startedUp() const { return m_panesStarted && m_tuneLookedUp; }
    // Whether a path chosen or dragged is being looked up: the panes change after that.
    bool lookingUp() const { return m_lookups > 0; }

    enum class Pane
    {
        None,
        Source,
        Destination,
    };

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
    // Starts the panes on the `attempt`th of the start folder, the home folder and the root;
    // `failure` is the first earlier attempt's.
    void StartPanes(int attempt, const QString& failure);
    // Looks up what `path` names on a thread, and gives it to `answer` through the event loop.
    void lookUp(const QString& path, std::function<void(PathKind)> answer);
    // chooseSourceFile() and chooseDestinationFile() once what `path` names is known.
    void chooseSource(const QString& path, PathKind kind);
    void chooseDestination(const QString& path, PathKind kind);
    // The pane at `at`, in this window's coordinates, or the pane of the path field `field`.
    Pane paneAt(const QPoint& at, QObject* field = nullptr) const;
    // The local file or folder a drag brings that `pane` takes; empty otherwise.
    QString droppable(const QMimeData* dragged, Pane pane);
    // Takes a drop onto `pane`; false when refused.
    bool takeDrop(const QMimeData* dragged, Pane pane);
    // Whether `event`, sent to the path field `field`, was a drag or drop that this window took.
    bool dragOntoField(QObject* field, QEvent* event);

    // Emits settled() a little later, the first time only; asks the panes for the start folder.
    void settle();
    void askPanes();

    std::unique_ptr<BackgroundMusic> m_music;
    bool m_settling = false;
    bool m_settled = false;
    bool m_tuneLookedUp = false;
    bool m_panesJustRead = true; // until the first showing: the panes hold what they read at start
    QString m_startFolder;
    // While the panes read the folders they are to show: holds the user's keys to them, drops the
    // rest of the input.
    PaneInputGate* m_panesGate = nullptr;
    bool m_panesStarted = false;
    bool m_panesAsked = false;
    std::vector<std::function<void()>> m_afterPanes;
    // Where the window stood when it was last hidden; set until it is back on the screen.
    std::optional<QPoint> m_returnTo;
    // The local path the current drag brings, and what it names once looked up.
    struct
    {
        QString path;
        PathKind kind = PathKind::Unknown;
    } m_dragged;
    int m_lookups = 0;
};

} // namespace vortan
