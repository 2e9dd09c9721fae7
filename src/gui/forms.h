// Forms: every window of the program, created in start-up order: the main
// window (which reads its profile keys), the settings dialog (whose creation
// loads the conversion settings), the About box, the output-directory dialog
// and the batch window. They live as long as this object.
//
//   vemo::gui::App app;  app.iniPath = ...;  app.exeDir = ...;
//   vemo::gui::Forms forms(app);
//   forms.player.show();
#pragma once

#include "aboutbox.h"
#include "app.h"
#include "playerform.h"
#include "progresoform.h"
#include "settingsform.h"

namespace vemo::gui {

struct Forms {
    explicit Forms(App& app)
        : player(app), settings(app, &player), about(&player), dir(&player), batch(app, &player) {
        player.SetDialogs(&settings, &about, &dir, &batch);
    }
    TPlayerFrm player;
    TSettingsFrm settings;
    TAboutBox about;
    TDirFrm dir;
    TProgresoFrm batch;
};

}  // namespace vemo::gui
