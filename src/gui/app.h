// App: the desktop program's state, one object handed to every window.
//
// The settings record, the program model of the file last read, the message
// texts of the last read or conversion, and the loader request the window
// fills before a fast conversion. Tests make a fresh App for each case, with
// their own profile path and program folder.
//
//   vemo::gui::App app;
//   app.iniPath = vemo::DefaultIniPath(exe);
//   app.exeDir = "/opt/vemo/";
//   vemo::gui::Forms forms(app);   // creates the windows in their order
//   forms.player.show();
#pragma once

#include <functional>
#include <string>

#include "messages.h"
#include "settings/settings.h"
#include "zxcode/zxcode.h"
#include "zxfiles/zxfiles.h"

namespace vemo::gui {

struct App {
    ConversionSettings settings;
    ZxProgram program;
    Messages msgs;
    LoaderRequest request;
    std::string iniPath;  // the shared profile (vemo-cli reads the same file)
    std::string exeDir;   // the program's folder, ending with '/'

    // Shows a message to the user; a message box unless a test catches it.
    std::function<void(const std::string& text)> showMessage;
    void ShowMessage(const std::string& text) const;
};

}  // namespace vemo::gui
