// vemo: the desktop program. Start-up creates every window in order, loads
// the settings before the main window shows, and runs the event loop.
//
//   vemo [--ini FILE] [--close-after MS] [FILE]
//
// FILE (what a file manager passes, "Exec=vemo %f") is shown selected in its
// folder and read, as if the user had browsed to it. --close-after closes
// the main window (as the user would, profile written) after MS
// milliseconds: the smoke test of start-up and shutdown.
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "application.h"
#include "forms.h"
#include "pictures.h"

namespace {

int Run(int argc, char** argv) {
    vemo::gui::VemoApplication qapp(argc, argv);
    try {
        vemo::gui::App app;
        // The real path of the program, also when started through PATH or a link.
        const QString exe = QCoreApplication::applicationFilePath();
        app.exeDir = (QCoreApplication::applicationDirPath() + "/").toStdString();
        app.iniPath = vemo::DefaultIniPath(exe.toStdString());
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "--ini") == 0) app.iniPath = argv[i + 1];
        int closeAfter = -1;
        QString file;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--close-after") == 0 && i + 1 < argc) closeAfter = std::atoi(argv[++i]);
            else if (std::strcmp(argv[i], "--ini") == 0 && i + 1 < argc) ++i;
            else if (file.isEmpty() && argv[i][0] != '-') file = QString::fromLocal8Bit(argv[i]);
        }
        qapp.setWindowIcon(QIcon(vemo::gui::ProgramIcon()));
        vemo::gui::Forms forms(app);
        forms.player.show();
        if (!file.isEmpty()) forms.player.OpenFile(file);
        if (closeAfter >= 0) QTimer::singleShot(closeAfter, &forms.player, [&] { forms.player.close(); });
        return qapp.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "vemo", QString::fromLocal8Bit(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, "vemo", QString());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) { vemo::gui::ExitAfterTeardown(Run(argc, argv)); }
