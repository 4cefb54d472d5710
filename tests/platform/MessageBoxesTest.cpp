// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using vortan::platform::Boxes;
using vortan::platform::BoxKind;
using vortan::platform::MakeBox;
using vortan::platform::MessageBoxes;
using vortan::platform::SetMessageBoxes;

// Checks two things: how MakeBox fills in a box for a given BoxKind, and which MessageBoxes object
// Boxes() hands out. The rows of madeBoxes_data go one by one to madeBoxes, which builds the box
// without showing it and compares its title, text, icon and buttons with the row. The other tests
// install and withdraw a silent MessageBoxes, and give an error box a separate cause. The macro
// here lets a QVariant hold a BoxKind, which the "kind" column and its QFETCH need.
Q_DECLARE_METATYPE(BoxKind)

namespace {

// Answers at once and opens no window. Only its address and its dynamic type matter here: no test
// calls its methods.
class AnsweringBoxes final : public MessageBoxes
{
public:
    void attention(const QString&) override {}
    bool attentionYesNo(const QString&) override { return true; }
    void error(const QString&, const QString&) override {}
    bool confirmation(const QString&) override { return true; }
    void message(const QString&) override {}
    void applicationError(const QString&) override {}
};

} // namespace

class MessageBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    void madeBoxes_data();
    void madeBoxes();
    void installedBoxesAnswer();
    void errorDetailsStayApart();
};

void MessageBoxesTest::madeBoxes_data()
{
    QTest::addColumn<BoxKind>("kind");
    QTest::addColumn<QString>("displayName"); // the application's
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QMessageBox::StandardButton>("escapeButton");

    using B = QMessageBox;
    const QString attention = QStringLiteral("ATTENTION ! ");
    QTest::newRow("attention") << BoxKind::Attention << "Vortan" << attention << "Fichier ouvert" << B::NoIcon
                               << B::StandardButtons(B::Ok) << B::Ok << B::Ok;
    // Enter and Escape part ways on a yes-or-no box: the default button is Yes, while closing the
    // box with Escape counts as No.
    QTest::newRow("attention, yes or no") << BoxKind::AttentionYesNo << "Vortan" << attention << "Remplacer ?"
                                          << B::NoIcon << (B::Yes | B::No) << B::Yes << B::No;
    QTest::newRow("error") << BoxKind::Error << "Vortan"
                           << "Erreur"
                           << "Disque plein" << B::Critical << B::StandardButtons(B::Ok) << B::Ok << B::Ok;
    QTest::newRow("confirmation") << BoxKind::Confirmation << "Vortan"
                                  << "Confirmation"
                                  << "Quitter ?" << B::Question << (B::Yes | B::No) << B::Yes << B::No;
    QTest::newRow("message") << BoxKind::Message << "Vortan 1.0"
                             << "Vortan 1.0"
                             << "Terminé" << B::NoIcon << B::StandardButtons(B::Ok) << B::Ok << B::Ok;
    // With an empty display name the caption falls back to "Vortan", where the row above takes the
    // display name as it is.
    QTest::newRow("message, no application title")
        << BoxKind::Message << ""
        << "Vortan"
        << "Terminé" << B::NoIcon << B::StandardButtons(B::Ok) << B::Ok << B::Ok;
    // The display name "Autre" must not reach this caption: an application error is titled
    // "Vortan" whatever the application is called.
    QTest::newRow("application error") << BoxKind::ApplicationError << "Autre"
                                       << "Vortan"
                                       << "Accès refusé" << B::Critical << B::StandardButtons(B::Ok) << B::Ok << B::Ok;
}

void MessageBoxesTest::madeBoxes()
{
    QFETCH(BoxKind, kind);
    QFETCH(QString, displayName);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(QMessageBox::StandardButton, escapeButton);

    // Set before MakeBox, since the caption of a message depends on it. It is global to the
    // application, so each row sets its own.
    QGuiApplication::setApplicationDisplayName(displayName);
    const std::unique_ptr<QMessageBox> box = MakeBox(kind, text);
    QCOMPARE(box->windowTitle(), caption);
    // Only application errors gain a full stop: "Accès refusé" must be shown as "Accès refusé.".
    const QString shown = kind == BoxKind::ApplicationError ? text + QLatin1Char('.') : text;
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), icon);
    QCOMPARE(box->standardButtons(), buttons);
    QVERIFY(box->defaultButton() != nullptr);
    QCOMPARE(box->standardButton(box->defaultButton()), defaultButton);
    QVERIFY(box->escapeButton() != nullptr);
    QCOMPARE(box->standardButton(box->escapeButton()), escapeButton);
    if (kind == BoxKind::Error)
        QCOMPARE(box->parentWidget(), nullptr); // in the middle of the screen
}

void MessageBoxesTest::installedBoxesAnswer()
{
    AnsweringBoxes answering;
    // Kept from before the swap, to prove at the end that the very same object comes back.
    MessageBoxes& real = Boxes();
    QVERIFY(dynamic_cast<AnsweringBoxes*>(&real) == nullptr);
    SetMessageBoxes(&answering);
    QCOMPARE(&Boxes(), static_cast<MessageBoxes*>(&answering));
    // Null withdraws the installed object and brings the built-in one back.
    SetMessageBoxes(nullptr);
    QCOMPARE(&Boxes(), &real);
}

void MessageBoxesTest::errorDetailsStayApart()
{
    const QString text = QStringLiteral("Erreur survenue lors de l'écriture !");
    // The tags inside the path must come back letter for letter, neither interpreted nor escaped.
    const QString cause = QStringLiteral("« /media/clef/<b>sortie</b> » : disque plein");
    const std::unique_ptr<QMessageBox> box = MakeBox(BoxKind::Error, text, cause);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->detailedText(), cause);
    QVERIFY(MakeBox(BoxKind::Error, text)->detailedText().isEmpty());
}

QTEST_MAIN(MessageBoxesTest)
#include "MessageBoxesTest.moc"
