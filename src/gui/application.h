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

// Ends the process with `code`. Call it once the windows and the application
// object are gone. The libraries' global destructors are not run: Qt
// Multimedia keeps its PulseAudio engine in such a global, and stopping the
// engine's mainloop thread that late races libpulse, which can abort the
// process on its way out after a playback. Our own objects are destroyed and
// the profile is written by then; open streams are flushed here. Sanitizer
// builds run the leak check here, as it would have run at exit.
[[noreturn]] void ExitAfterTeardown(int code);

}  // namespace vemo::gui
