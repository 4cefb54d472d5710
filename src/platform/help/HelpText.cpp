// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpText.h"

#include <QRegularExpression>

namespace vortan::platform {

namespace {

// Works on help text with regular expressions alone, without building a document. One function
// takes a jump macro apart; the other cuts a page down to a pop-up by narrowing it in steps: body,
// then first section, then paragraphs. These options are shared by the page patterns, so tags
// match in any case and an element may run over several lines.
constexpr auto Html = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Images would not resolve in the pop-up, and links do nothing there.
QString WithoutImagesAndLinks(QString html)
{
    static const QRegularExpression images(QStringLiteral(R"(<img\b[^>]*>)"), Html);
    // Only the tags go, and the words of a link stay. The word boundary keeps tags such as <abbr>
    // from matching.
    static const QRegularExpression links(QStringLiteral(R"(</?a\b[^>]*>)"), Html);
    return html.remove(images).remove(links).trimmed();
}

} // namespace

std::optional<std::pair<QString, QString>> ParseJumpId(const QString& macro)
{
    // Anchored at both ends, so a macro with anything before or after it is refused. The quoted
    // parts may be empty.
    static const QRegularExpression jumpId(
        QStringLiteral(R"re(\A\s*(?:JumpID|JI)\s*\(\s*"([^"]*)"\s*,\s*"([^"]*)"\s*\)\s*\z)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = jumpId.match(macro);
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1).trimmed(), match.captured(2).trimmed());
}

QString PopupHtml(const QString& page)
{
    static const QRegularExpression bodyElement(QStringLiteral(R"(<body\b[^>]*>(.*?)(?:</body\s*>|\z))"), Html);
    static const QRegularExpression headElement(QStringLiteral(R"(<head\b.*?</head\s*>)"), Html);
    static const QRegularExpression hidden(QStringLiteral(R"(<(script|style)\b.*?</\1\s*>|<!--.*?-->)"), Html);
    static const QRegularExpression heading(QStringLiteral(R"(<h([1-6])\b[^>]*>(.*?)</h\1\s*>)"), Html);
    static const QRegularExpression paragraph(QStringLiteral(R"(<p\b[^>]*>(.*?)</p\s*>)"), Html);

    QString body = page;
    // The body may lack its closing tag and then runs to the end of the page. With no body element
    // at all, the whole page less its head is used.
    if (const QRegularExpressionMatch match = bodyElement.match(page); match.hasMatch())
        body = match.captured(1);
    else
        body.remove(headElement);
    // Goes before the search for headings, so that one inside a comment or script is not taken for
    // the topic's own.
    body.remove(hidden);

    // The paragraphs under the first heading, before the next one.
    QString text;
    QString section = body;
    if (const QRegularExpressionMatch match = heading.match(body); match.hasMatch()) {
        text += QStringLiteral("<p><b>%1</b></p>").arg(WithoutImagesAndLinks(match.captured(2)));
        section = body.mid(match.capturedEnd(0));
        if (const QRegularExpressionMatch next = heading.match(section); next.hasMatch())
            section.truncate(next.capturedStart(0));
    }
    int paragraphs = 0;
    // Empty paragraphs do not count: from an empty one, A, B and C, the result holds A and B.
    for (auto it = paragraph.globalMatch(section); it.hasNext() && paragraphs < 2;) {
        const QString inner = WithoutImagesAndLinks(it.next().captured(1));
        if (inner.isEmpty())
            continue;
        text += QStringLiteral("<p>%1</p>").arg(inner);
        ++paragraphs;
    }
    if (text.isEmpty())
        text = WithoutImagesAndLinks(body);
    // <qt> makes QWhatsThis take it as rich text whatever it starts with.
    return QStringLiteral("<qt>%1</qt>").arg(text);
}

} // namespace vortan::platform
