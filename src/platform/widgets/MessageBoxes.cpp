// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <QWindow>

namespace vortan::platform {

namespace {

const QString AttentionCaption = QStringLiteral("ATTENTION ! ");

QString ApplicationCaption()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Vortan") : name;
}

// The boxes the desktop program shows. Button texts come from Qt's translation, which the
// program loads ("&Oui", "&Non").
class QtMessageBoxes final : public MessageBoxes
{
public:
    void attention(const QString& text) override { MakeBox(BoxKind::Attention, text)->exec(); }
    bool attentionYesNo(const QString& text) override
    {
        return MakeBox(BoxKind::AttentionYesNo, text)->exec() == QMessageBox::Yes;
    }
    void error(const QString& text, const QString& details) override { MakeBox(BoxKind::Error, text, details)->exec(); }
    bool confirmation(const QString& text) override
    {
        return MakeBox(BoxKind::Confirmation, text)->exec() == QMessageBox::Yes;
    }
    void message(const QString& text) override { MakeBox(BoxKind::Message, text)->exec(); }
    void applicationError(const QString& text) override { MakeBox(BoxKind::ApplicationError, text)->exec(); }
};

MessageBoxes* g_installed = nullptr;
BoxPlacement g_placement = nullptr;
BoxClosing g_closing = nullptr;

// A box placed by the installed placement: only once shown is its size final (QMessageBox sizes
// itself, and QDialog centres it, in showEvent), and the window is not yet mapped then. It gives
// the keyboard back, through the installed hand-back, to the window that had it when it came.
class PlacedBox final : public QMessageBox
{
public:
    explicit PlacedBox(QWidget* parent) : QMessageBox(parent)
    {
        // Emitted as a button (Enter and Esc included) answers the box, before it goes.
        connect(this, &QMessageBox::buttonClicked, this, [this] {
            if (g_closing != nullptr && isVisible())
                g_closing(m_covered);
        });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (event->spontaneous())
            return;
        if (QWindow* focused = QGuiApplication::focusWindow(); focused != windowHandle())
            m_covered = focused;
        if (g_placement != nullptr)
            g_placement(this);
    }

private:
    QPointer<QWindow> m_covered;
};

} // namespace

std::unique_ptr<QMessageBox> MakeBox(BoxKind kind, const QString& text, const QString& details)
{
    // The error box has no parent; the others belong to the window in use, which stays behind them.
    // Every box is centred on the screen all the same (see SetBoxPlacement).
    QWidget* parent = kind == BoxKind::Error ? nullptr : QApplication::activeWindow();
    auto box = std::make_unique<PlacedBox>(parent);
    box->setTextFormat(Qt::PlainText); // file names are no markup
    box->setText(text);
    if (!details.isEmpty()) {
        box->setDetailedText(details);
    }
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    switch (kind) {
    case BoxKind::Attention:
        box->setWindowTitle(AttentionCaption);
        box->setIcon(QMessageBox::NoIcon);
        break;
    case BoxKind::AttentionYesNo:
    case BoxKind::Confirmation:
        // Yes by default; Esc answers No rather than leaving the box up.
        box->setWindowTitle(kind == BoxKind::Confirmation ? QStringLiteral("Confirmation") : AttentionCaption);
        box->setIcon(kind == BoxKind::Confirmation ? QMessageBox::Question : QMessageBox::NoIcon);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
        break;
    case BoxKind::Error:
        box->setWindowTitle(QStringLiteral("Erreur"));
        box->setIcon(QMessageBox::Critical);
        break;
    case BoxKind::Message:
        box->setWindowTitle(ApplicationCaption());
        box->setIcon(QMessageBox::NoIcon);
        break;
    case BoxKind::ApplicationError:
        box->setWindowTitle(QStringLiteral("Vortan"));
        box->setIcon(QMessageBox::Critical);
        box->setText(text + QLatin1Char('.'));
        break;
    }
    return box;
}

MessageBoxes& Boxes()
{
    static QtMessageBoxes real;
    return g_installed != nullptr ? *g_installed : real;
}

void SetMessageBoxes(MessageBoxes* boxes)
{
    g_installed = boxes;
}

void SetBoxPlacement(BoxPlacement placement)
{
    g_placement = placement;
}

void SetBoxClosing(BoxClosing closing)
{
    g_closing = closing;
}

} // namespace vortan::platform
