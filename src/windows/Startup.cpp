// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include "ContextHelp.h"
#include "Cryptics.h"
#include "DataFiles.h"
#include "FocusMarker.h"
#include "Look.h"
#include "Placement.h"
#include "WindowSystem.h"
#include "Windows.h"
#include "aboutboxx.h"
#include "art/Art.h"
#include "crypteur.h"
#include "crypticx.h"
#include "decrypte.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/Later.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/PaneIcons.h"
#include "platform/widgets/Volumes.h"
#include "progress.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>

namespace vortan {

TForm1* Form1 = nullptr;
Tform2* form2 = nullptr;
TForm3* Form3 = nullptr;
TAboutBox* AboutBox = nullptr;
Tavance* avance = nullptr;
TForm4* Form4 = nullptr;
QString ApplicationHelpFile = QStringLiteral("Vortan.hlp");

QString HelpFilePath(const QString& currentDirectory)
{
    if (currentDirectory.endsWith(QLatin1Char('/'))) {
        return currentDirectory + QStringLiteral("Vortan.HLP");
    }
    return currentDirectory + QStringLiteral("/vortan.HLP");
}

namespace {

// Fusion, with hints that wait a second before they show.
class ApplicationStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return 1000;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void ReportError(const char* what)
{
    platform::Boxes().applicationError(QString::fromUtf8(what));
}

// A creation handler that fails is reported; the window exists all the same.
template <typename Window, typename... Arguments> void Create(Window*& instance, Arguments... arguments)
{
    instance = new Window(arguments...);
    try {
        instance->FormCreate();
    } catch (const std::exception& error) {
        ReportError(error.what());
    }
}

} // namespace

VortanApplication::VortanApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VortanApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ReportError("Mémoire insuffisante");
    } catch (const std::exception& error) {
        ReportError(error.what());
    }
    return false;
}

QByteArray PreferredPlatform(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return {};
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    if (set("QT_QPA_PLATFORM") || !set("DISPLAY") || !set("WAYLAND_DISPLAY"))
        return {};
    return QByteArrayLiteral("xcb");
}

const char* UnknownOption(int argc, const char* const* argv)
{
    static constexpr const char* OwnOptions[] = {"-h", "-help", "-version"};
    // QGuiApplication's, QApplication's and the X11 platform's options.
    static constexpr const char* ToolkitFlags[] = {"-reverse", "-widgetcount", "-testability",
                                                   "-sync",    "-nograb",      "-dograb"};
    static constexpr const char* ToolkitOptionsWithValue[] = {"-platform",        "-platformpluginpath",
                                                              "-platformtheme",   "-plugin",
                                                              "-qwindowgeometry", "-qwindowicon",
                                                              "-qwindowtitle",    "-geometry",
                                                              "-title",           "-icon",
                                                              "-display",         "-name",
                                                              "-session",         "-style",
                                                              "-stylesheet"};
    static constexpr const char* ToolkitOptionsWithEquals[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};
    const auto among = [](const char* name, const auto& names) {
        return std::any_of(std::begin(names), std::end(names),
                           [name](const char* known) { return std::strcmp(name, known) == 0; });
    };
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            break;
        if (argument[0] != '-' || argument[1] == '\0')
            continue; // a file; "-" alone names one too
        const char* name = argument[1] == '-' ? argument + 1 : argument;
        if (among(name, ToolkitOptionsWithValue)) {
            ++i;
            continue;
        }
        const bool withEquals =
            std::any_of(std::begin(ToolkitOptionsWithEquals), std::end(ToolkitOptionsWithEquals),
                        [name](const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; });
        if (!withEquals && !among(name, ToolkitFlags) && !among(name, OwnOptions))
            return argument;
    }
    return nullptr;
}

void SetUpApplication(QApplication& application)
{
    QApplication::setApplicationName(ApplicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral(VORTAN_APP_ID));
    application.setQuitOnLastWindowClosed(false); // only closing the main window ends the program
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
    look::RegisterFontSubstitutes();
    // Every box centred on the screen, frame and all, from the first one on.
    platform::SetBoxPlacement(&CentreOnScreen);
    platform::SetBoxClosing(&window_system::GiveKeyboard);
    QApplication::setStyle(new ApplicationStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    application.installEventFilter(new ContextHelp(&application));
    FocusMarker::Install();
    window_system::RouteKeysToModalWindows();
}

void SetApplicationIcon()
{
    QApplication::setWindowIcon(art::WindowIcon());
}

namespace {

// Makes the first of the five windows still missing; false when none is.
template <typename Window> bool CreateMissing(Window*& instance)
{
    if (instance != nullptr)
        return false;
    Create(instance);
    return true;
}

bool CreateNextDialog()
{
    return CreateMissing(form2) || CreateMissing(Form3) || CreateMissing(AboutBox) || CreateMissing(avance) ||
           CreateMissing(Form4);
}

// One window at each turn of the event loop: the main window stays responsive meanwhile.
void CreateDialogsInTurns()
{
    if (CreateNextDialog())
        QTimer::singleShot(0, &CreateDialogsInTurns);
}

} // namespace

void CreateDialogs()
{
    while (CreateNextDialog()) {
    }
}

void CreateWindows()
{
    Create(Form1);
    CreateDialogs();
}

void DestroyWindows()
{
    delete avance; // first: where the compositor places windows, it lies inside a dialog
    delete Form4;
    delete AboutBox;
    delete Form3;
    delete form2;
    delete Form1;
    Form1 = nullptr;
    form2 = nullptr;
    Form3 = nullptr;
    AboutBox = nullptr;
    avance = nullptr;
    Form4 = nullptr;
}

int RunVortan(VortanApplication& application, const QString& sourceFile, const QString& startFolder)
{
    // Past a file-size limit a write must fail and be reported, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    SetUpApplication(application);
    ApplicationHelpFile = QStringLiteral("Vortan.hlp");
    // The main window alone first: the other windows are made once it has shown, the panes' icons
    // looked up then, and the panes show the start folder once it has answered.
    platform::HoldPaneIcons();
    Create(Form1, nullptr, startFolder);
    QObject::connect(Form1, &TForm1::settled, [] {
        platform::ReleasePaneIcons();
        SetApplicationIcon();
        QTimer::singleShot(0, &CreateDialogsInTurns);
    });
    // The main window's creation named the start folder's help file; without one there, the
    // installed help file serves. The start folder is asked on a thread: until it answers, and
    // for good when it does not, the installed file serves.
    const QString startHelp = ApplicationHelpFile;
    ApplicationHelpFile = InstalledDataFolder() + QStringLiteral("/vortan.HLP");
    platform::RunLater(
        Form1, [startHelp] { return WithInstalledFallback(startHelp, QStringLiteral("vortan.HLP")); },
        [](const QString& found) { ApplicationHelpFile = found; });
    Form1->show(); // re-reads the lists: a file chosen before this would be dropped
    if (!sourceFile.isEmpty())
        Form1->whenPanesStarted([sourceFile] { Form1->chooseSourceFile(sourceFile); });
    const int status = QApplication::exec();
    DestroyWindows();
    return status;
}

} // namespace vortan
