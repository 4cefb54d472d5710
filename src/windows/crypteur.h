#pragma once

#include "Music.h"
#include "platform/music/MediaPlayer.h"
#include "ui_crypteur.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace vortan {

// The main window: the Source and Destination panes, whose path fields feed every file job, and
// the commands that open the dialogs and the about box.
class TForm1 : public QMainWindow, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    platform::MediaPlayer Player; // the background tune's device, open from creation to exit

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartPanes();

    std::unique_ptr<BackgroundMusic> m_music;
    // Where the window stood when it was last hidden; set until it is back on the screen.
    std::optional<QPoint> m_returnTo;
};

} // namespace vortan
