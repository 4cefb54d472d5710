// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtHelpViewer.h"

#include "HelpText.h"
#include "HelpWindow.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHelpEngine>
#include <QHelpLink>
#include <QMessageBox>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QWhatsThis>

namespace vortan::platform {

namespace {

// An id that reads as a number is announced as « n° 12 », other ids in quotation marks. Both
// values go into one arg() call, so a "%1" inside an id or a path is not taken for a placeholder.
QString MissingTopicText(const QString& id, const QString& helpFile)
{
    // Only the flag counts, the converted value is dropped. Digits too large for an int are
    // therefore quoted like a name.
    bool isNumber = false;
    id.toInt(&isNumber);
    const QString topic = isNumber ? QStringLiteral("n° %1").arg(id) : QStringLiteral("« %1 »").arg(id);
    return QStringLiteral("La rubrique d'aide %1 est introuvable dans « %2 ».").arg(topic, helpFile);
}

} // namespace

std::unique_ptr<QMessageBox> MakeHelpBox(QWidget* owner, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(QStringLiteral("Aide de Vortan"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText); // file names are no markup
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

// The default report runs its box modally, so a failing request returns only after the user has
// dismissed it. The folder, engine and window wait for the first open().
QtHelpViewer::QtHelpViewer()
    : m_report([](QWidget* owner, const QString& text) { MakeHelpBox(owner, text)->exec(); }),
      m_popup([](const QPoint& pos, const QString& html, QWidget* owner) { QWhatsThis::showText(pos, html, owner); })
{
}

// The window goes before the engine it shows, the engine before its collection folder.
QtHelpViewer::~QtHelpViewer() = default;

// The function must not be empty: failures call it untested, and an empty std::function throws
// when called.
void QtHelpViewer::setReport(Report report)
{
    m_report = std::move(report);
}

void QtHelpViewer::setPopup(Popup popup)
{
    m_popup = std::move(popup);
}

// False means that open() has already told the user why, so the caller need not report again.
bool QtHelpViewer::showContents(QWidget* owner, const QString& helpFile)
{
    if (!open(owner, helpFile))
        return false;
    m_window->showContentsPage();
    m_window->present();
    return true;
}

// False without a report when the macro is no jump; the other failures are reported on the way.
bool QtHelpViewer::runMacro(QWidget* owner, const QString& helpFile, const QString& macro)
{
    const auto jump = ParseJumpId(macro);
    if (!jump)
        return false;
    const auto& [file, id] = *jump;
    if (id.isEmpty())
        return true; // stay on the topic shown, if any
    QString target = helpFile;
    // A relative name starts from the folder of the current help file, not the working directory:
    // "b.qch" beside "/aide/a.qch" becomes "/aide/b.qch".
    if (!file.isEmpty())
        target = QDir::isAbsolutePath(file) ? file : QFileInfo(helpFile).dir().filePath(file);
    return showInWindow(owner, target, id);
}

// Context numbers are looked up as identifiers in decimal text, 42 as "42", on the same path as a
// macro's jump.
bool QtHelpViewer::showTopic(QWidget* owner, const QString& helpFile, int context)
{
    return showInWindow(owner, helpFile, QString::number(context));
}

// The window is not brought up, but open() may still create it or switch it to another file's
// engine.
bool QtHelpViewer::showPopup(QWidget* owner, const QString& helpFile, int context)
{
    if (!open(owner, helpFile))
        return false;
    const QString id = QString::number(context);
    const std::optional<QUrl> topic = findTopic(owner, id);
    if (!topic)
        return false;
    const QByteArray data = m_engine->fileData(*topic);
    if (data.isEmpty()) {
        m_report(owner, MissingTopicText(id, m_helpFile));
        return false;
    }
    // The page's byte order mark or declared charset picks the decoder. A charset Qt cannot
    // convert gives an invalid one, and the bytes are then read as UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
    const QString page = decoder.isValid() ? QString(decoder.decode(data)) : QString::fromUtf8(data);
    m_popup(QCursor::pos(), PopupHtml(page), owner);
    return true;
}

// Must succeed before m_engine or m_window is used. The new engine is prepared aside and takes
// over only once the file is registered, so a failure leaves the previous file on show.
bool QtHelpViewer::open(QWidget* owner, const QString& helpFile)
{
    const QFileInfo info(helpFile);
    const QString path = info.absoluteFilePath();
    if (!info.isFile()) {
        m_report(owner, QStringLiteral("Le fichier d'aide « %1 » est introuvable.").arg(path));
        return false;
    }
    // The same path, time and size keep the engine, and with it the pages seen in the window.
    if (m_engine && path == m_helpFile && info.lastModified() == m_helpFileModified && info.size() == m_helpFileSize)
        return true;

    const QString unreadable = QStringLiteral("Le fichier d'aide « %1 » ne peut pas être lu.").arg(path);
    if (!info.isReadable()) {
        m_report(owner, unreadable);
        return false;
    }
    if (!m_collectionDir)
        m_collectionDir = std::make_unique<QTemporaryDir>();
    if (!m_collectionDir->isValid()) {
        // Dropped so that the next request tries to make a folder again.
        m_collectionDir.reset();
        m_report(owner, QStringLiteral("L'aide ne peut pas être préparée dans « %1 ».").arg(QDir::tempPath()));
        return false;
    }
    // A collection per help file opened, so that two files with the same namespace never meet.
    const QString collection = m_collectionDir->filePath(QStringLiteral("aide-%1.qhc").arg(++m_collections));
    auto engine = std::make_unique<QHelpEngine>(collection);
    engine->setReadOnly(false);
    // The first setup prepares the collection that registration writes to; the second makes the
    // engine take in the file just registered.
    if (!engine->setupData() || !engine->registerDocumentation(path) || !engine->setupData()) {
        // The engine lets go of its collection before the file is removed.
        engine.reset();
        QFile::remove(collection);
        m_report(owner, unreadable);
        return false;
    }

    if (!m_window)
        m_window = std::make_unique<HelpWindow>();
    // The window changes engines while the old one still lives; the assignment below destroys it.
    // Its collection's path is therefore read before, and the file removed after.
    m_window->setEngine(engine.get());
    const QString previousCollection = m_engine ? m_engine->collectionFile() : QString();
    m_engine = std::move(engine);
    if (!previousCollection.isEmpty())
        QFile::remove(previousCollection);
    // Recorded only on success, so these three always describe the engine in use.
    m_helpFile = path;
    m_helpFileModified = info.lastModified();
    m_helpFileSize = info.size();
    return true;
}

// Needs an engine from open(). When several pages carry the identifier, the first one listed wins.
std::optional<QUrl> QtHelpViewer::findTopic(QWidget* owner, const QString& id)
{
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(id);
    if (links.isEmpty()) {
        m_report(owner, MissingTopicText(id, m_helpFile));
        return std::nullopt;
    }
    return links.first().url;
}

bool QtHelpViewer::showInWindow(QWidget* owner, const QString& helpFile, const QString& id)
{
    if (!open(owner, helpFile))
        return false;
    // Looked up before the window is touched, so an unknown id does not raise it or change its
    // page.
    const std::optional<QUrl> topic = findTopic(owner, id);
    if (!topic)
        return false;
    m_window->showPage(*topic);
    m_window->present();
    return true;
}

} // namespace vortan::platform
