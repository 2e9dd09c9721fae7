// The fast road of the command-line tool: HiSpeed and Ma Non Troppo.
#include "conversion.h"

namespace vemo::cli {

ConversionResult ConvertInputFast(ConversionSettings&, Messages& msgs, const std::string&,
                                  const ProgramEdits&, const OutputTarget&) {
    msgs.Clear();
    msgs.Error("HiSpeed and Ma Non Troppo conversion are not built yet; use --set Conversor=0\r\n");
    ConversionResult r;
    r.code = -100;
    return r;
}

}  // namespace vemo::cli
