#include "application.h"

#include <QMessageBox>
#include <exception>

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
        reportError(QString());
    }
    return false;
}

}  // namespace vemo::gui
