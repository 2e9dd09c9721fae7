// Messages: the two texts every read and conversion reports through.
//
// ErrorText collects the failures of the current read or conversion,
// WarningText the doubts that do not stop it. Each message is one line ending
// in "\r\n"; the texts are the system's own and are compared exactly by the
// front ends and the tests. Unlike a fixed 256-byte buffer, the texts grow, so
// no message of a long read is ever cut or dropped.
//
//   vemo::Messages msgs;
//   msgs.Clear();
//   msgs.Error("error opening input file\r\n");
//   if (!msgs.ErrorText.empty()) std::cerr << msgs.ErrorText;
#pragma once

#include <string>

namespace vemo {

struct Messages {
    std::string ErrorText;
    std::string WarningText;

    void Clear() {
        ErrorText.clear();
        WarningText.clear();
    }
    void Error(const std::string& line) { ErrorText += line; }
    void Warning(const std::string& line) { WarningText += line; }
};

}  // namespace vemo
