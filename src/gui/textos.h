// Texts of the settings dialog: what each conversion type does and how each
// technique encodes its bits. Lines are separated by "\r\n", as stored.
//
//   memo->setPlainText(vemo::gui::DisplayText(vemo::gui::kMethodText[2]));
#pragma once

#include <QString>
#include <array>

namespace vemo::gui {

extern const std::array<const char*, 19> kMethodText;     // 13..18 are "???"
extern const std::array<const char*, 3> kConversionText;  // Normal, HiSpeed, Ma Non Troppo

// A stored text as a text box shows it: "\r\n" becomes one line break.
inline QString DisplayText(const char* text) { return QString::fromUtf8(text).replace("\r\n", "\n"); }

}  // namespace vemo::gui
