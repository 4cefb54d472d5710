#include "crypteur.h"

#include "Cryptics.h"
#include "DialogJob.h"
#include "Look.h"
#include "Placement.h"
#include "WindowSystem.h"
#include "Windows.h"
#include "aboutboxx.h"
#include "crypticx.h"
#include "decrypte.h"
#include "platform/help/HelpViewer.h"
#include "platform/widgets/MessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

namespace vortan {

namespace {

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

// A drive that cannot be entered sends the selector back to the remembered drive, silently.
void ChangeDrive(platform::DriveComboBox* drives, platform::DirectoryListBox* directories, QString& remembered)
{
    try {
        directories->setDrive(drives->drive());
        remembered = drives->drive();
    } catch (const platform::DirectoryError&) {
        drives->setDrive(remembered);
    }
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    centralWidget()->setFixedSize(589, 412);
    setFixedSize(589, 412 + menuBar()->sizeHint().height());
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
    StartPanes(); // before the panes' handlers are connected: nothing reports yet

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
    // too, rather than copying text).
    filesource->installEventFilter(this);
    filedestin->installEventFilter(this);

    // The path fields follow the lists from here on.
}

// Both panes open on the start directory; one that cannot be listed (no permission, removed)
// gives way to the home folder, then to the root, and the failure is reported as a failing
// creation step is.
void TForm1::StartPanes()
{
    QString failure;
    for (const QString& start : {QDir::currentPath(), QDir::homePath(), QStringLiteral("/")}) {
        try {
            for (platform::DirectoryListBox* directories : {Directorysource, Directorydestin}) {
                directories->startAt(start);
            }
            Listesource->setDirectory(Directorysource->directory());
            Listedestin->setDirectory(Directorydestin->directory());
            break;
        } catch (const platform::DirectoryError& error) {
            if (failure.isEmpty()) {
                failure = QString::fromUtf8(error.what());
            }
        }
    }
    drivesource->setDrive(Directorysource->drive());
    Drivedestin->setDrive(Directorydestin->drive());
    if (!failure.isEmpty()) {
        platform::Boxes().applicationError(failure);
    }
}

void TForm1::FormCreate()
{
    ApplicationHelpFile = HelpFilePath(QDir::currentPath());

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

    // Last: a tune that cannot be opened is reported by whoever runs this creation handler, and
    // start-up goes on without music.
    m_music->start();
}

void TForm1::FormShow()
{
    try {
        Listesource->reread();
        Listedestin->reread();
        if (filedestin->text().isEmpty()) {
            Timer1->start();
        }
    } catch (const platform::DirectoryError& error) {
        // A medium gone while the window was hidden: the rest of the steps are skipped.
        platform::Boxes().applicationError(QString::fromUtf8(error.what()));
    }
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
    Listesource->setDirectory(Directorysource->directory());
}

void TForm1::DirectorydestinChange()
{
    Listedestin->setDirectory(Directorydestin->directory());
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
    hide();
    BringUp(Form4);
}

void TForm1::cryptercClick()
{
    hide();
    BringUp(Form3);
}

void TForm1::DecrypterClick()
{
    hide();
    BringUp(form2);
}

void TForm1::Apropos1Click()
{
    hide();
    BringUp(AboutBox);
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

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    QApplication::quit(); // closing the main window, and only that, ends the program
}

} // namespace vortan
