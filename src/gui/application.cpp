/*
 * Sends message display and error reporting through replaceable std::function hooks; when a hook
 * is empty, a message box over the active window is used. Event delivery is wrapped so that an
 * exception thrown by any handler is reported and the event counts as unhandled.
 */
#include "application.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app.h"

namespace vemo::gui {

void App::ShowMessage(const std::string& text) const {
    if (showMessage) {
        showMessage(text);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), "vemo", QString::fromStdString(text));
}

VemoApplication::VemoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("vemo");
    setApplicationDisplayName("vemo");
    reportError = [](const QString& message) { QMessageBox::critical(QApplication::activeWindow(), "vemo", message); };
}

bool VemoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // An exception of unknown type is reported with an empty message.
        reportError(QString());
    }
    return false;
}

void ExitAfterTeardown(int code) {
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    // _Exit runs no atexit handlers and no static destructors, which is why the streams are
    // flushed above first.
    std::_Exit(code);
}

}  // namespace vemo::gui
