// Takes the documentation's screenshots: the main window with a file
// selected, and the settings dialog. Run under Xvfb:
//   xvfb-run -s "-screen 0 1024x768x24" build/bin/vemo_screenshots TAPE_FOLDER FILE OUT_FOLDER [playing]
// "playing" takes the main window while the file plays (a sound server is needed).
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "forms.h"
#include "testutil.h"
#include "widgets.h"

int main(int argc, char** argv) {
    vemo::gui::VemoApplication qapp(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: vemo_screenshots TAPE_FOLDER FILE OUT_FOLDER\n");
        return 2;
    }
    QTemporaryDir temp;
    vemo::gui::App app;
    app.exeDir = (temp.path() + "/").toStdString();
    app.iniPath = (temp.path() + "/vemo.INI").toStdString();
    app.showMessage = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };
    // Playing needs a conversion that exists today for every tape: Normal.
    if (argc > 4) vemo::test::WriteText(app.iniPath, "[Ops]\r\nConversor=0\r\n");
    vemo::gui::Forms forms(app);
    forms.player.show();
    forms.player.SetDirectory(argv[1]);
    forms.player.findChild<QLineEdit*>("OutputEdt")->setText(QDir::homePath() + "/vemo-output");
    forms.player.findChild<vemo::gui::FileList*>("FileListBox1")->SelectFile(argv[2]);
    QTest::qWait(500);
    const QString out = argv[3];
    if (argc > 4 && QString(argv[4]) == "playing") {
        forms.player.findChild<QLineEdit*>("OutputEdt")->setText(temp.path());
        forms.player.PlayBtnClick();
        QTest::qWait(1500);
        const bool saved = forms.player.grab().save(out + "/main-window-playing.png");
        forms.player.StopBtnClick();
        return saved ? 0 : 1;
    }
    bool ok = forms.player.grab().save(out + "/main-window.png");
    forms.settings.show();
    QTest::qWait(500);
    ok = forms.settings.grab().save(out + "/settings-dialog.png") && ok;
    forms.settings.hide();
    return ok ? 0 : 1;
}
