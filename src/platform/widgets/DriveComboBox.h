// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Volumes.h"

#include <QComboBox>

namespace vortan::platform {

// The drive selector: one entry per volume ("name [root]" with a drive icon). It reports a change
// (signal changed) when the user picks another volume, when the program selects another one, and
// once when the widget is first shown.
class DriveComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    // Tests inject their own volumes; the default lists the mounted ones. Re-reads the list.
    void setVolumeSource(VolumeSource source);

    QString drive() const;              // root path of the selected volume; empty when none
    void setDrive(const QString& root); // selects the volume of `root`; a change reports
    // Marks the volume of `root` as not answering, until the list is read again.
    void markNotAnswering(const QString& root);
    // Looks up the drives' icon held until now (see PaneIcons.h).
    void showIcons();

signals:
    void changed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    QIcon driveIcon() const;

    VolumeSource m_source;
    bool m_shownOnce = false;
};

} // namespace vortan::platform
