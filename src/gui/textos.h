// Texts of the settings dialog: what each conversion type does. Lines are separated by "\r\n", as stored.
//
//   memo->setPlainText(vemo::gui::DisplayText(vemo::gui::kConversionText[1]));
#pragma once

#include <QString>
#include <array>

namespace vemo::gui {

extern const std::array<const char*, 3> kConversionText;  // Normal, HiSpeed, Ma Non Troppo

// A stored text as a text box shows it: "\r\n" becomes one line break.
inline QString DisplayText(const char* text) { return QString::fromUtf8(text).replace("\r\n", "\n"); }

}  // namespace vemo::gui
