// Stands in for fast conversion until the loader construction lands; the
// file that implements ConvertFast replaces this one.
#include "zxcode/zxcode.h"

namespace vemo {

int ConvertFast(AudioSink&, Messages& msgs, ZxProgram&, LoaderRequest&, const OutputTarget&) {
    msgs.Error("HiSpeed and Ma Non Troppo conversion are not built yet\r\n");
    return -100;
}

}  // namespace vemo
