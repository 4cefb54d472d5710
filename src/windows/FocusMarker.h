#pragma once

#include <QPointer>
#include <QWidget>

namespace vortan {

// A bright frame drawn around the control that has the keyboard focus, when it is a drive
// selector, a list or a push button: the style's own focus marks on these are faint or missing
// on the program's black windows.
class FocusMarker : public QWidget
{
    Q_OBJECT

public:
    // Follows the focus in the whole application from now on.
    static void Install();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusMarker(QWidget* parent);
    static void Follow(QWidget* now);
    void surround(QWidget* control);

    QPointer<QWidget> m_control;
};

} // namespace vortan
