#include "FileListBox.h"

#include "DirectoryAccess.h"
#include "ItemHeight.h"

#include <QFileIconProvider>
#include <QSignalBlocker>

namespace vortan::platform {

namespace {

using namespace directory_access;

// The ordinary visible files of `path`. No name filter: "*.*" stands for every name here, those
// without a dot too. Throws DirectoryError when it cannot be read.
QFileInfoList FilesOf(const QString& path)
{
    CheckReadable(path);
    return QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, NameOrder);
}

} // namespace

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FixedHeightDelegate(this));
    setIconSize(QSize(ListItemHeight, ListItemHeight));
    setUniformItemSizes(true);
    // Only a real move of the selection reports: clicking the file already selected, or the
    // selection model re-announcing the same row, does not.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = selectedItems();
        const int selectedRow = selected.isEmpty() ? -1 : row(selected.front());
        if (selectedRow == m_lastRow)
            return;
        m_lastRow = selectedRow;
        emit changed();
    });

    // Starts on the process's current directory; an unreadable one shows no file.
    m_directory = Absolute(QDir::currentPath());
    try {
        setDirectory(m_directory);
    } catch (const DirectoryError&) {
    }
}

QString FileListBox::fileName() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return QString();
    const QString separator = m_directory.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return m_directory + separator + selected.front()->text();
}

void FileListBox::setDirectory(const QString& path)
{
    const QString target = Absolute(path);
    const QFileInfoList files = FilesOf(target);
    MakeCurrent(target);

    {
        const QSignalBlocker blocker(this);
        clear();
        const QFileIconProvider icons;
        for (const QFileInfo& file : files)
            addItem(new QListWidgetItem(icons.icon(file), file.fileName()));
        setCurrentRow(-1);
    }
    m_directory = target;
    m_lastRow = -1;
    emit changed();
}

void FileListBox::reread()
{
    setDirectory(m_directory);
}

} // namespace vortan::platform
