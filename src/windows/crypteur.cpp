// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypteur.h"

#include "Cryptics.h"
#include "DataFiles.h"
#include "DialogJob.h"
#include "Look.h"
#include "Placement.h"
#include "WindowSwap.h"
#include "WindowSystem.h"
#include "Windows.h"
#include "aboutboxx.h"
#include "crypticx.h"
#include "decrypte.h"
#include "platform/help/HelpViewer.h"
#include "platform/widgets/FolderListing.h"
#include "platform/widgets/Later.h"
#include "platform/widgets/MessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace vortan {

namespace {

// From the first paint to the work start-up put off: the display server, and a compositor where
// there is one, still have to put the window on the screen, and that work (the other windows,
// the icons, the tune's loading thread) would take both processors of a small machine from them.
constexpr std::chrono::milliseconds ScreenTime{100};

// A path field shows a directory with one trailing "/".
QString WithSeparator(const QString& directory)
{
    return directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

void StylePane(QGroupBox* box, const QColor& caption, const QColor& text, const QList<QWidget*>& controls)
{
    look::SetFont(box, look::MsSansSerif, 16);
    look::SetTextColor(box, caption);
    for (QWidget* control : controls) {
        look::SetFont(control, look::Arial, 13);
        look::SetTextColor(control, text);
        look::SetFieldColor(control, Qt::white);
    }
}

// A drive that cannot be entered sends the selector back to the remembered drive, silently; one
// that did not answer in time stays marked as such.
void ChangeDrive(platform::DriveComboBox* drives, platform::DirectoryListBox* directories, QString& remembered)
{
    const QString drive = drives->drive();
    directories->setDrive(drive, [drives, &remembered, drive](const platform::Entered& entered) {
        if (entered.replaced)
            return;
        if (entered.ok()) {
            remembered = drive;
            return;
        }
        if (entered.notAnswering)
            drives->markNotAnswering(drive);
        drives->setDrive(remembered);
    });
}

// Enters `folder` in a pane, its volume first, then calls `done` once it is shown. A folder that
// cannot be entered leaves the pane as it is, and is reported.
void EnterFolder(const QString& folder, platform::DriveComboBox* drives, platform::DirectoryListBox* directories,
                 QString& remembered, std::function<void()> done)
{
    drives->setDrive(folder);
    directories->setDirectory(folder, [drives, &remembered, done = std::move(done)](const platform::Entered& entered) {
        if (entered.replaced)
            return;
        if (!entered.ok()) {
            drives->setDrive(remembered);
            platform::Boxes().applicationError(entered.failure);
            return;
        }
        remembered = drives->drive();
        done();
    });
}

// Moves the focus as a click on `widget` does: to it, or to the nearest of its parents that takes
// the focus by a click.
void GiveClickFocus(QWidget* widget)
{
    while (widget != nullptr && !(widget->focusPolicy() & Qt::ClickFocus) && !widget->isWindow())
        widget = widget->parentWidget();
    if (widget != nullptr && (widget->focusPolicy() & Qt::ClickFocus))
        widget->setFocus(Qt::MouseFocusReason);
}

} // namespace

// Installed on the application while the panes read the folders they are to show (at start, and
// each time the main window shows again): the user's clicks and keys aimed at them are held, and
// given to the controls they were aimed at, in order, once the panes show what they read; as if
// the reading had been done before the window took them. Drops are refused meanwhile.
class PaneInputGate : public QObject
{
public:
    PaneInputGate(std::initializer_list<const QWidget*> panes, QObject* parent) : QObject(parent), m_panes(panes) {}

    bool holding() const { return m_holding; }
    void hold()
    {
        if (!std::exchange(m_holding, true))
            QCoreApplication::instance()->installEventFilter(this);
    }
    void release()
    {
        if (!std::exchange(m_holding, false))
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        // A key goes where the focus is once the clicks before it have been given: a click on a
        // field moves the focus there, and the text typed after it belongs to that field.
        for (auto& [target, input] : std::exchange(m_held, {})) {
            const bool key = input->type() == QEvent::KeyPress || input->type() == QEvent::KeyRelease;
            QWidget* focus = QApplication::focusWidget();
            QWidget* receiver = target.data();
            if (key && focus != nullptr && receiver != nullptr && focus->window() == receiver->window())
                receiver = focus;
            if (receiver != nullptr && input->type() == QEvent::MouseButtonPress)
                GiveClickFocus(receiver); // the window system's own clicks do it before they arrive
            if (receiver != nullptr)
                QCoreApplication::sendEvent(receiver, input.get());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool onPane =
            widget != nullptr && std::any_of(m_panes.begin(), m_panes.end(), [widget](const QWidget* pane) {
                return pane == widget || pane->isAncestorOf(widget);
            });
        if (onPane && event->type() != QEvent::Drop)
            m_held.emplace_back(widget, std::unique_ptr<QEvent>(event->clone()));
        return onPane;
    }

private:
    std::vector<const QWidget*> m_panes;
    std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<QEvent>>> m_held;
    bool m_holding = false;
};

TForm1::TForm1(QWidget* parent, const QString& startFolder)
    : QMainWindow(parent), m_startFolder(startFolder.isEmpty() ? QDir::currentPath() : startFolder)
{
    setupUi(this);
    ClickMnemonicsAtOnce(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    centralWidget()->setFixedSize(589, 412);
    setFixedSize(589, 412 + menuBar()->sizeHint().height());
    // The frame depends on the flags and on the window being fixed in size. Asked now, it is
    // answered while the controls take their looks; FormCreate reads it.
    window_system::RequestFrame(this, 0);
    look::SetBlackBackground(centralWidget());

    look::SetFont(titre1, look::TimesNewRoman, 21);
    look::SetTextColor(titre1, Qt::white);
    look::SetFont(titre2, look::TimesNewRoman, 21);
    look::SetTextColor(titre2, look::Yellow);
    titre2->adjustSize();
    StylePane(source, look::Lime, look::Green, {drivesource, Directorysource, Listesource, filesource});
    StylePane(Destination, Qt::red, look::Maroon, {Drivedestin, Directorydestin, Listedestin, filedestin});
    for (QPushButton* button : {Help, Crypters, crypterc, Decrypter, Quitter}) {
        look::SetFont(button, look::MsSansSerif, 12);
        look::SetTextColor(button, Qt::black);
    }

    m_music = std::make_unique<BackgroundMusic>(Player, Musique1, Pause1);
    // The panes show the start folder once it has answered; the window shows before.
    m_panesGate = new PaneInputGate({source, Destination}, this);
    m_panesGate->hold();
    // Read once the window has painted (see settle()), or at once when it is not shown.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            askPanes();
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start(); // runs from creation, like every timer of the form
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(50);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer2->start();

    connect(drivesource, &platform::DriveComboBox::changed, this, &TForm1::drivesourceChange);
    connect(Drivedestin, &platform::DriveComboBox::changed, this, &TForm1::DrivedestinChange);
    connect(Directorysource, &platform::DirectoryListBox::changed, this, &TForm1::DirectorysourceChange);
    connect(Directorydestin, &platform::DirectoryListBox::changed, this, &TForm1::DirectorydestinChange);
    connect(Listesource, &platform::FileListBox::changed, this, &TForm1::ListesourceChange);
    connect(Listedestin, &platform::FileListBox::changed, this, &TForm1::ListedestinChange);
    connect(Crypters, &QPushButton::clicked, this, &TForm1::CryptersClick);
    connect(CrypterSimple1, &QAction::triggered, this, &TForm1::CryptersClick);
    connect(crypterc, &QPushButton::clicked, this, &TForm1::cryptercClick);
    connect(CrypterCod1, &QAction::triggered, this, &TForm1::cryptercClick);
    connect(Decrypter, &QPushButton::clicked, this, &TForm1::DecrypterClick);
    connect(Dcrypter1, &QAction::triggered, this, &TForm1::DecrypterClick);
    connect(Apropos1, &QAction::triggered, this, &TForm1::Apropos1Click);
    connect(Help, &QPushButton::clicked, this, &TForm1::HelpClick);
    connect(Index1, &QAction::triggered, this, &TForm1::HelpClick);
    connect(Quitter, &QPushButton::clicked, this, &TForm1::QuitterClick);
    connect(Quitter1, &QAction::triggered, this, &TForm1::QuitterClick);
    connect(Musique1, &QAction::triggered, this, &TForm1::Musique1Click);
    connect(Pause1, &QAction::triggered, this, &TForm1::Pause1Click);

    // The menu's shortcuts win over the path fields' own keys (Ctrl+C opens the keyed dialog there
    // too, rather than copying text); a file dropped on a field is the pane's, not text to insert.
    filesource->installEventFilter(this);
    filedestin->installEventFilter(this);
    setAcceptDrops(true);
    connect(this, &TForm1::settled, this, [this] {
        m_settled = true;
        m_music->startLoading();
    });

    // The path fields follow the lists from here on.
}

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::Paint)
        settle();
    return QMainWindow::event(event);
}

void TForm1::settle()
{
    askPanes();
    if (!std::exchange(m_settling, true))
        QTimer::singleShot(ScreenTime, this, &TForm1::settled);
}

// The start folder is read once the window has painted: read before, a large folder took a
// processor from the first paint (50,000 files: the window drawn about a tenth later, measured in
// pairs).
void TForm1::askPanes()
{
    if (!std::exchange(m_panesAsked, true))
        StartPanes(0, {});
}

// Both panes open on the start directory; one that cannot be listed (no permission, removed, not
// answering) gives way to the home folder, then to the root, and the first failure is reported as
// a failing creation step is. Then what waited for the panes.
void TForm1::StartPanes(int attempt, const QString& failure)
{
    constexpr int Starts = 3;
    const QString starts[Starts] = {m_startFolder, QDir::homePath(), QStringLiteral("/")};
    Directorysource->startAt(starts[attempt], [this, attempt, failure](const platform::Entered& entered) {
        const QString first = failure.isEmpty() ? entered.failure : failure;
        if (!entered.ok() && !entered.replaced && attempt + 1 < Starts) {
            StartPanes(attempt + 1, first);
            return;
        }
        {
            // The panes start as they were made: nothing reports yet.
            const QSignalBlocker blockers[] = {QSignalBlocker(drivesource),     QSignalBlocker(Directorysource),
                                               QSignalBlocker(Listesource),     QSignalBlocker(Drivedestin),
                                               QSignalBlocker(Directorydestin), QSignalBlocker(Listedestin)};
            Directorydestin->startAs(*Directorysource);
            Listesource->showFiles(Directorysource->directory(), Directorysource->files());
            Listedestin->showFiles(Directorydestin->directory(), Directorydestin->files());
            drivesource->setDrive(Directorysource->drive());
            Drivedestin->setDrive(Directorydestin->drive());
        }
        if (!first.isEmpty())
            platform::Boxes().applicationError(first);
        m_panesGate->release();
        Timer1->start(); // the destination's path follows the folder the panes start on
        m_panesStarted = true;
        for (const std::function<void()>& step : std::exchange(m_afterPanes, {}))
            step();
    });
}

void TForm1::whenPanesStarted(std::function<void()> step)
{
    if (!m_panesStarted)
        m_afterPanes.push_back(std::move(step));
    else
        step();
}

void TForm1::FormCreate()
{
    ApplicationHelpFile = HelpFilePath(m_startFolder);

    titre1->setText(QStringLiteral("Vortan V1.0 par"));
    titre1->adjustSize();
    titre1->move(257 - titre1->width(), titre1->y()); // right-aligned: the right edge stays at 257

    LearnFrame(this, FrameWaitMs);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    MoveOuter(this, CentredOnScreen(screen, OuterBounds(this).size(), false));

    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, look::Aqua);
    hints.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(hints);

    // Last: the tune is looked for in the start folder on a thread, since that folder may not
    // answer; the installed one serves when it is not there, or has not answered in time. A tune
    // that cannot be opened is reported then, and the program goes on without music. The
    // synthesizer loads once the window has shown.
    const auto openTune = [this](const QString& tune) {
        if (std::exchange(m_tuneLookedUp, true))
            return;
        try {
            m_music->open(tune);
        } catch (const platform::MusicError& error) {
            platform::Boxes().applicationError(QString::fromUtf8(error.what()));
            return;
        }
        if (m_settled)
            m_music->startLoading();
    };
    const QString tune = QStringLiteral("Vortan.mid");
    platform::RunLater(
        this, [tune] { return WithInstalledFallback(tune, tune); }, openTune);
    QTimer::singleShot(platform::FolderTimeLimit, this,
                       [openTune, tune] { openTune(InstalledDataFolder() + QLatin1Char('/') + tune); });
}

void TForm1::FormShow()
{
    // The first showing comes before the panes' start, which reads the folders. Later ones read
    // the file lists again (two panes on one folder share the reading); meanwhile the panes hold the
    // keys typed at them. A medium gone while the window was hidden is reported once the folder
    // has answered, and the rest of the steps are skipped.
    const auto rest = [this] {
        if (filedestin->text().isEmpty()) {
            Timer1->start();
        }
    };
    if (std::exchange(m_panesJustRead, false)) {
        rest();
        return;
    }
    m_panesGate->hold();
    auto left = std::make_shared<int>(2);
    auto failure = std::make_shared<QString>();
    const auto reread = [this, left, failure, rest](const platform::Entered& entered) {
        if (!entered.ok() && !entered.replaced && failure->isEmpty())
            *failure = entered.failure;
        if (--*left > 0)
            return;
        if (failure->isEmpty())
            rest();
        m_panesGate->release();
        if (!failure->isEmpty())
            platform::Boxes().applicationError(*failure);
    };
    Listesource->reread(reread);
    Listedestin->reread(reread);
}

void TForm1::drivesourceChange()
{
    ChangeDrive(drivesource, Directorysource, lastdrivesource);
}

void TForm1::DrivedestinChange()
{
    ChangeDrive(Drivedestin, Directorydestin, lastdrivedestin);
}

void TForm1::DirectorysourceChange()
{
    Listesource->showFiles(Directorysource->directory(), Directorysource->files());
}

void TForm1::DirectorydestinChange()
{
    Listedestin->showFiles(Directorydestin->directory(), Directorydestin->files());
    filedestin->setText(WithSeparator(Directorydestin->directory()));
}

void TForm1::ListesourceChange()
{
    filesource->setText(Listesource->fileName());
}

void TForm1::ListedestinChange()
{
    filedestin->setText(Listedestin->fileName());
}

void TForm1::Timer1Timer()
{
    filedestin->setText(WithSeparator(Directorydestin->directory()));
    if (!filedestin->text().isEmpty()) {
        Timer1->stop();
    }
}

void TForm1::CryptersClick()
{
    CreateDialogs();
    SwapWindows(this, Form4);
}

void TForm1::cryptercClick()
{
    CreateDialogs();
    SwapWindows(this, Form3);
}

void TForm1::DecrypterClick()
{
    CreateDialogs();
    SwapWindows(this, form2);
}

void TForm1::Apropos1Click()
{
    CreateDialogs();
    SwapWindows(this, AboutBox);
}

void TForm1::HelpClick()
{
    platform::HelpViewer& help = platform::Help();
    if (help.showContents(this, ApplicationHelpFile)) {
        // The macro jumps to a topic id; an empty one leaves the contents showing.
        const QString macro = QStringLiteral("JumpID(\"\",\"%1\")").arg(QString()).left(255);
        help.runMacro(this, ApplicationHelpFile, macro);
    }
}

void TForm1::QuitterClick()
{
    close();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == filesource || watched == filedestin) && dragOntoField(watched, event)) {
        return true;
    }
    // Mapped and placed by the window manager: see hideEvent.
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_returnTo && isVisible()) {
        const QMargins frame = FrameOf(this);
        const QPoint client = *m_returnTo + QPoint(frame.left(), frame.top());
        const std::optional<QPoint> actual = window_system::ClientPosition(this);
        if (actual && *actual != client) {
            window_system::MoveClient(this, client);
        }
        m_returnTo.reset();
        windowHandle()->removeEventFilter(this);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : findChildren<QAction*>()) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
                event->ignore(); // not taken by the field: the shortcut runs
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A player that is not open refuses both commands; the error box says so and the marks stay.
void TForm1::Musique1Click()
{
    try {
        m_music->toggleMusic();
    } catch (const platform::MusicError& error) {
        platform::Boxes().applicationError(QString::fromUtf8(error.what()));
    }
}

void TForm1::Pause1Click()
{
    try {
        m_music->togglePause();
    } catch (const platform::MusicError& error) {
        platform::Boxes().applicationError(QString::fromUtf8(error.what()));
    }
}

void TForm1::Timer2Timer()
{
    m_music->restartIfEnded();
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        if (!m_settling)
            QTimer::singleShot(1000, this, &TForm1::settle);
        FormShow();
        if (m_returnTo) {
            windowHandle()->installEventFilter(this);
        }
    }
    QMainWindow::showEvent(event);
}

// A window manager may place the window anew when it comes back while another window of the
// program is still up (the about box and the unscrambling dialog show it before they hide): it
// goes back where it stood, which is where the dialogs centred themselves.
void TForm1::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        m_returnTo = OuterBounds(this).topLeft();
    }
    QMainWindow::hideEvent(event);
}

// A path whose file system does not answer in time is taken for neither a file nor a folder.
void TForm1::lookUp(const QString& path, std::function<void(PathKind)> answer)
{
    auto once = std::make_shared<std::function<void(PathKind)>>([this, answer = std::move(answer)](PathKind kind) {
        --m_lookups;
        answer(kind);
    });
    const auto give = [once](PathKind kind) {
        if (*once)
            std::exchange(*once, nullptr)(kind);
    };
    const bool started = platform::RunLater(
        this,
        [path] {
            const QFileInfo file(path);
            return file.isDir() ? PathKind::Folder : file.isFile() ? PathKind::File : PathKind::Other;
        },
        give);
    if (!started)
        return;
    ++m_lookups;
    QTimer::singleShot(platform::FolderTimeLimit, this, [give] { give(PathKind::Other); });
}

void TForm1::chooseSourceFile(const QString& path)
{
    lookUp(path, [this, path](PathKind kind) { chooseSource(path, kind); });
}

void TForm1::chooseDestinationFile(const QString& path)
{
    lookUp(path, [this, path](PathKind kind) { chooseDestination(path, kind); });
}

void TForm1::chooseSource(const QString& path, PathKind kind)
{
    const QFileInfo file(path);
    const QString folder = kind == PathKind::Folder ? file.absoluteFilePath() : file.absolutePath();
    EnterFolder(folder, drivesource, Directorysource, lastdrivesource, [this, file, kind] {
        if (kind == PathKind::Folder)
            return;
        Listesource->finishFilling();
        const QList<QListWidgetItem*> listed = Listesource->findItems(file.fileName(), Qt::MatchExactly);
        if (listed.isEmpty()) {
            filesource->setText(file.absoluteFilePath());
        } else {
            Listesource->setCurrentItem(listed.front());
        }
    });
}

void TForm1::chooseDestination(const QString& path, PathKind kind)
{
    const QFileInfo file(path);
    const QString folder = kind == PathKind::Folder ? file.absoluteFilePath() : file.absolutePath();
    EnterFolder(folder, Drivedestin, Directorydestin, lastdrivedestin, [this, file, kind] {
        Timer1->stop(); // the name set here must not give way to the folder alone
        filedestin->setText(kind == PathKind::Folder ? WithSeparator(Directorydestin->directory())
                                                     : WithSeparator(Directorydestin->directory()) + file.fileName());
    });
}

// The pane a drag is over: the path field `field` when it is one, else the pane at `at`.
TForm1::Pane TForm1::paneAt(const QPoint& at, QObject* field) const
{
    if (field != nullptr) {
        return field == filesource ? Pane::Source : Pane::Destination;
    }
    const QPoint inArea = centralWidget()->mapFrom(this, at);
    if (source->geometry().contains(inArea)) {
        return Pane::Source;
    }
    return Destination->geometry().contains(inArea) ? Pane::Destination : Pane::None;
}

// Whether `pane` takes a `kind` of thing dropped: a file on either pane, a folder on Destination.
static bool Takes(TForm1::Pane pane, PathKind kind)
{
    return kind == PathKind::File || (kind == PathKind::Folder && pane == TForm1::Pane::Destination);
}

// One local file from a file manager: on the Source pane a file, on the Destination pane a file
// or a folder. Several files, a folder on Source, anything remote: refused, without a word. What
// the path names is looked up on a thread when the drag comes in; until it is known, the drag is
// let through, and the drop decides once it is.
QString TForm1::droppable(const QMimeData* dragged, Pane pane)
{
    if (pane == Pane::None || dragged == nullptr || dragged->urls().size() != 1 ||
        !dragged->urls().front().isLocalFile()) {
        return {};
    }
    const QString path = dragged->urls().front().toLocalFile();
    if (m_dragged.path != path) {
        m_dragged = {path, PathKind::Unknown};
        lookUp(path, [this, path](PathKind kind) {
            if (m_dragged.path == path)
                m_dragged.kind = kind;
        });
    }
    return m_dragged.kind == PathKind::Unknown || Takes(pane, m_dragged.kind) ? path : QString();
}

bool TForm1::takeDrop(const QMimeData* dragged, Pane pane)
{
    const QString path = droppable(dragged, pane);
    if (path.isEmpty()) {
        return false;
    }
    lookUp(path, [this, path, pane](PathKind kind) {
        if (!Takes(pane, kind))
            return;
        if (pane == Pane::Source) {
            chooseSource(path, kind);
        } else {
            chooseDestination(path, kind);
        }
    });
    return true;
}

bool TForm1::dragOntoField(QObject* field, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        m_dragged = {};
        [[fallthrough]];
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppable(drag->mimeData(), paneAt({}, field)).isEmpty()) {
            drag->ignore();
        } else {
            drag->acceptProposedAction();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (takeDrop(drop->mimeData(), paneAt({}, field))) {
            drop->acceptProposedAction();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken anywhere over the window: where it may be dropped is told as it moves.
    m_dragged = {};
    droppable(event->mimeData(), Pane::Source); // looks up what it brings
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    if (droppable(event->mimeData(), paneAt(event->position().toPoint())).isEmpty()) {
        event->ignore();
    } else {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (takeDrop(event->mimeData(), paneAt(event->position().toPoint()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    QApplication::quit(); // closing the main window, and only that, ends the program
}

} // namespace vortan
