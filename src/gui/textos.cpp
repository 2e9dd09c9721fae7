// The conversion-type texts of the settings dialog (the techniques' own
// texts are in their rows of the technique table), kept exactly as they were
// first written, spelling included.
#include "textos.h"

namespace vemo::gui {

// The three texts are indexed by conversion type as the header lists them (0 Normal, 1 HiSpeed, 2
// Ma Non Troppo), so their order inside the braces is their meaning. Line breaks are stored as
// "\r\n" and must go through DisplayText before a text box shows them; the settings test compares
// Memo1 with DisplayText(kConversionText[2]), so a change to a text changes what that comparison
// expects. The array's size of 3 is fixed in both the header and here, and a fourth type needs
// both.
const std::array<const char*, 3> kConversionText{{
    " Tap and Tzx files (not snapshots) are converted to the original wav file just as many other wellknown utilities (tap2wav, tzx2wav.. ) do.\r\nBut the wave form in the .wav file is not asquare one. It is  a polinomial (cubic) fuction ( x*(x-P1)*(x-2*P1)).With this wave form its posible to convert the wave file to a mp3 file with notablecompression rates   For instance 32k  Manic Miner results a 8,200 KB wav (8 bits mono). And this wav can be compressed to a  559 KB mp3 file",
    " Tap , tzx , sna and z80 files are converted to a wav file that it's loaded  into a real Spectrum in few seconds (for instance normal length 190 seconds of Manic Miner can be loaded in 9,5 s.). \r\n Diferent encoding tecniques can be used. Fsk at 5 , S.Slow at 3.5 and S.Raudo at 2.75 samples/bit have the best speed/reliability ratio\r\n(Tap an Tzx files can be converted only if they contain blocks of data with their headersThey should be also contain correct CLEAR and USR parameters. But if not, they can be fixed manually. Up to 7 blocks can be laoded with  \"many blocks\" option)",
    " Tap , tzx , sna and z80 files are converted to a wav file that it's loaded  into a real Spectrum just as HiSpeed option but not too fast.\r\nThere are 6 diferent encoding tecnichs specifically designed to obtain a wav file that can be converted to an playable mp3 file or (why not?) be recorded to a real magnetic tape.",
}};

}  // namespace vemo::gui
