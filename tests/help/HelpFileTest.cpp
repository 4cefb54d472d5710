// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The help file as the build makes it (vortan.HLP), opened the way the program opens it: every help
// context number of the windows leads to exactly one topic, the right one; every page is French
// HTML in UTF-8 with a title; the contents start on the contents page, which links to every page;
// and every link or resource of every page lands on something inside the help file.

#include <QDir>
#include <QFile>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpLink>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace {

// The help context numbers the windows' controls and menus ask for, and the page each must open.
const QList<QPair<QString, QString>> ContextTopics = {
    {QStringLiteral("10"), QStringLiteral("fenetre-principale.html")},
    {QStringLiteral("40"), QStringLiteral("crypter-simple.html")},
    {QStringLiteral("50"), QStringLiteral("crypter-code.html")},
    {QStringLiteral("60"), QStringLiteral("decrypter.html")},
    {QStringLiteral("70"), QStringLiteral("quitter.html")},
    {QStringLiteral("80"), QStringLiteral("bouton-help.html")},
    {QStringLiteral("90"), QStringLiteral("source.html")},
    {QStringLiteral("100"), QStringLiteral("destination.html")},
    {QStringLiteral("110"), QStringLiteral("menu-actions.html")},
    {QStringLiteral("120"), QStringLiteral("menu-aide.html")},
    {QStringLiteral("130"), QStringLiteral("a-propos.html")},
};

const QString ContentsPage = QStringLiteral("index.html");

QString PageName(const QUrl& url)
{
    return url.fileName();
}

// The href and src values of a page, in order.
QStringList References(const QString& html)
{
    static const QRegularExpression attribute(QStringLiteral(R"re(\b(?:href|src)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList references;
    for (auto it = attribute.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        references << (match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2));
    }
    return references;
}

bool HasAnchor(const QString& html, const QString& name)
{
    const QString quoted = QRegularExpression::escape(name);
    const QRegularExpression anchor(QStringLiteral(R"re(\b(?:id|name)\s*=\s*["']%1["'])re").arg(quoted));
    return anchor.match(html).hasMatch();
}

} // namespace

class HelpFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contextTopic_data();
    void contextTopic();
    void everyContextOfTheWindowsHasATopic();
    void page_data();
    void page();
    void contentsStartOnTheContentsPage();
    void contentsPageLinksEveryPage();

private:
    QByteArray data(const QUrl& url) const { return m_engine->fileData(url); }

    QTemporaryDir m_collectionDir;
    std::unique_ptr<QHelpEngine> m_engine;
    QString m_namespace;
    QMap<QString, QUrl> m_pages; // every HTML page of the help, by file name
};

void HelpFileTest::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(VORTAN_HELP_FILE)), VORTAN_HELP_FILE);
    QVERIFY(m_collectionDir.isValid());
    m_engine = std::make_unique<QHelpEngine>(m_collectionDir.filePath(QStringLiteral("t.qhc")));
    m_engine->setReadOnly(false);
    QVERIFY2(m_engine->setupData(), qPrintable(m_engine->error()));
    QVERIFY2(m_engine->registerDocumentation(QStringLiteral(VORTAN_HELP_FILE)), qPrintable(m_engine->error()));
    QVERIFY2(m_engine->setupData(), qPrintable(m_engine->error()));

    m_namespace = QHelpEngineCore::namespaceName(QStringLiteral(VORTAN_HELP_FILE));
    QVERIFY(!m_namespace.isEmpty());
    for (const QUrl& url : m_engine->files(m_namespace, QString(), QStringLiteral("html")))
        m_pages.insert(PageName(url), url);
    QVERIFY2(m_pages.contains(ContentsPage), "the help has no contents page");
}

void HelpFileTest::contextTopic_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("page");
    for (const auto& [context, page] : ContextTopics)
        QTest::newRow(qPrintable(context)) << context << page;
}

void HelpFileTest::contextTopic()
{
    QFETCH(QString, context);
    QFETCH(QString, page);
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(context);
    QCOMPARE(links.size(), 1);
    const QUrl url = links.first().url;
    QCOMPARE(PageName(url), page);
    QVERIFY2(m_pages.contains(page), qPrintable(url.toString()));
    QVERIFY2(!data(url).isEmpty(), qPrintable(url.toString()));
    // The page itself is checked with every other page.
}

// A window control given a help context that has no topic would open an error box instead.
void HelpFileTest::everyContextOfTheWindowsHasATopic()
{
    static const QRegularExpression helpContext(
        QStringLiteral(R"re(<property name="HelpContext"[^>]*>\s*<number>(\d+)</number>)re"));
    const QDir forms(QStringLiteral(VORTAN_WINDOW_FORMS_DIR));
    const QStringList names = forms.entryList({QStringLiteral("*.ui")}, QDir::Files);
    QVERIFY2(!names.isEmpty(), VORTAN_WINDOW_FORMS_DIR);
    for (const QString& name : names) {
        QFile form(forms.filePath(name));
        QVERIFY(form.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(form.readAll());
        for (auto it = helpContext.globalMatch(text); it.hasNext();) {
            const QString context = it.next().captured(1);
            const bool known = std::any_of(ContextTopics.cbegin(), ContextTopics.cend(),
                                           [&context](const auto& topic) { return topic.first == context; });
            if (context != QLatin1String("0")) // 0: no help of its own
                QVERIFY2(known, qPrintable(name + QStringLiteral(": ") + context));
        }
    }
}

void HelpFileTest::page_data()
{
    QTest::addColumn<QUrl>("url");
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.value();
}

void HelpFileTest::page()
{
    QFETCH(QUrl, url);
    const QByteArray bytes = data(url);
    QVERIFY(!bytes.isEmpty());

    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString html = utf8.decode(bytes);
    QVERIFY2(!utf8.hasError(), "not UTF-8");
    const auto Html = QRegularExpression::CaseInsensitiveOption;
    QVERIFY2(QRegularExpression(QStringLiteral(R"re(<meta\s+charset="utf-8")re"), Html).match(html).hasMatch(),
             "no <meta charset=\"utf-8\">");
    QVERIFY2(QRegularExpression(QStringLiteral(R"re(<html\s+lang="fr")re"), Html).match(html).hasMatch(),
             "no <html lang=\"fr\">");
    QVERIFY2(!html.contains(QLatin1String("<script"), Qt::CaseInsensitive), "a script");
    // Qt's rich text loads a style sheet only when its link says type="text/css".
    static const QRegularExpression link(QStringLiteral(R"re(<link\b[^>]*>)re"), Html);
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString tag = it.next().captured(0);
        QVERIFY2(tag.contains(QLatin1String("type=\"text/css\"")), qPrintable(tag));
    }

    // The title, read as the help window reads it: it becomes the window's caption.
    QTextDocument document;
    document.setHtml(html);
    QVERIFY2(!document.metaInformation(QTextDocument::DocumentTitle).trimmed().isEmpty(), "no title");

    for (const QString& reference : References(html)) {
        const QUrl relative(reference);
        QVERIFY2(relative.isRelative() && relative.host().isEmpty(), qPrintable(reference + " leaves the help"));
        const QUrl target = url.resolved(relative);
        const QUrl file = target.adjusted(QUrl::RemoveFragment);
        const QByteArray targetBytes = data(file);
        QVERIFY2(!targetBytes.isEmpty(), qPrintable(reference + " is not in the help"));
        if (target.hasFragment())
            QVERIFY2(HasAnchor(QString::fromUtf8(targetBytes), target.fragment()),
                     qPrintable(reference + " names no anchor of its page"));
    }
}

// The help window opens on the first entry of the contents: it must be the contents page.
void HelpFileTest::contentsStartOnTheContentsPage()
{
    QHelpContentModel* model = m_engine->contentModel();
    if (model->rowCount() == 0) {
        QSignalSpy created(model, &QHelpContentModel::contentsCreated);
        if (!model->isCreatingContents())
            model->createContents(QString());
        QVERIFY(created.wait(10000));
    }
    QVERIFY(model->rowCount() > 0);
    const QHelpContentItem* first = model->contentItemAt(model->index(0, 0));
    QVERIFY(first != nullptr);
    QCOMPARE(PageName(first->url()), ContentsPage);
}

void HelpFileTest::contentsPageLinksEveryPage()
{
    const QString contents = QString::fromUtf8(data(m_pages.value(ContentsPage)));
    QSet<QString> linked;
    for (const QString& reference : References(contents))
        linked.insert(PageName(m_pages.value(ContentsPage).resolved(QUrl(reference))));
    for (const QString& name : m_pages.keys()) {
        if (name != ContentsPage)
            QVERIFY2(linked.contains(name), qPrintable(name + " is missing from the contents page"));
    }
}

QTEST_MAIN(HelpFileTest)

#include "HelpFileTest.moc"
