// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A file manager's part in a drag: a small window that, pressed, drags the file it was given.
//
//   x11-drag-source FILE X Y
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <utility>

namespace {

class DragSource : public QWidget
{
public:
    explicit DragSource(QString file) : m_file(std::move(file)) {}

protected:
    void mousePressEvent(QMouseEvent* /*event*/) override
    {
        auto* drag = new QDrag(this);
        auto* dragged = new QMimeData;
        dragged->setUrls({QUrl::fromLocalFile(m_file)});
        drag->setMimeData(dragged);
        // The target asks for the dragged names only once the drop is done: this program stays
        // up to answer, until it is ended.
        drag->exec(Qt::CopyAction);
    }

private:
    QString m_file;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 4)
        return 2;
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.setWindowTitle(QStringLiteral("Source du glisser"));
    source.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(), 200, 100);
    source.show();
    return QApplication::exec();
}
