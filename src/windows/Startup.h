#pragma once

#include <QApplication>

namespace vortan {

// The application object: an error escaping any handler is shown in the error box ("TEXT.",
// caption "Vortan", stop icon) and the program goes on.
class VortanApplication : public QApplication
{
    Q_OBJECT

public:
    VortanApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Title, translations, fonts, icon and hint delay of the running application.
void SetUpApplication(QApplication& application);

// Makes the six windows, hidden, in their order, each running its creation handler.
void CreateWindows();
void DestroyWindows();

// The whole program on `application`: set-up, windows, message loop. A non-empty `sourceFile`
// (an absolute path) is chosen in the source pane once the main window shows, its folder entered;
// a folder is entered alone.
int RunVortan(VortanApplication& application, const QString& sourceFile);

} // namespace vortan
