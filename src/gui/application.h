// VemoApplication: the QApplication of the desktop program. An exception
// thrown inside an event handler is reported in a message box and the
// program goes on, as a desktop program should not vanish with the user's work.
//
//   vemo::gui::VemoApplication app(argc, argv);
//   app.reportError = [](const QString& m) { ... };   // tests catch it here
#pragma once

#include <QApplication>
#include <functional>

namespace vemo::gui {

class VemoApplication : public QApplication {
    Q_OBJECT
public:
    VemoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // Shows the message; a message box unless replaced.
    std::function<void(const QString& message)> reportError;
};

}  // namespace vemo::gui
