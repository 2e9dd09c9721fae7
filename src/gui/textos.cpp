// The description texts of the settings dialog, kept exactly as they were
// first written, spelling included.
#include "textos.h"

namespace vemo::gui {

const std::array<const char*, 19> kMethodText{{
    "One bit is encoded by the length between a rising edge and the follwing falling edge (the length of a positive pulse). If length of negative pulse is equal to positive one, data is encoded in the reverse wav too. This is the technic used by the loading rutine in spectrum ROM \r\nIf length of negative pulse is constant, the load will be faster. The code for the loading rutine is the simpliest.",
    "Same as ROM but a positive pulse encodes 2 bit at a time. Only3.5 sample/bit will work with both direct and reverse polarity.\r\n Milks loading routine is the only one in vemo that includes a header with address and size of each block.So it can emulate LOAD \"\" CODE.",
    "One bit is encoded by the length between two falling edges. It works reliablely in a wide range of speeds.",
    "Same as FSK but a cicle encodes 2 bit  at a time. Cubic  or Saw waveform is prefered dependig on Spectrum model",
    "Same as FSK but a cicle encodes 2 bit at a time. The length of positive pulse is constant (1 or 2 samples). Beacuase of that it will work with direct and reverse polarity and aditional code for detecting polarity is not needed.",
    "Same as FSK but a cicle encodes 2 bit  at a time. A more efficient code in the loading rutine allows 27,428 bps!! into a realSpectrum.\r\n No multi block , no control checksum,",
    "Negative pulse encodes one bit and positive pulse encodes following bit. This technic requieres a fine adjustement of volmen and select the better wave form (0,3,4). But it's worth it : 22,050 bps can be achived",
    "Same as Ultra but encodes 2 bits for pulse.\r\n ",
    "One bit is encoded by the diference between the lengths of the positive pulse ande negative pulse of a cicle. Cicle length is constant. The same routine in memory can load data at diferent speeds. All others routines in vemo have parameters to be adjusted  for each speed.",
    "Same as Fi but encodes 2 bits at a time.",
    "One bit is encoded by low and high levels syncronized with a clock frequency. See details in wikipedia\r\n Better Wave form: 4 equal energy",
    "One bit is encoded by low and high levels syncronized with a clock frequency. See details in wikipedia\r\n Better Wave form: 4 equal energy",
    "It works as Shavings Delta but more complicated to be faster ",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
}};

const std::array<const char*, 3> kConversionText{{
    " Tap and Tzx files (not snapshots) are converted to the original wav file just as many other wellknown utilities (tap2wav, tzx2wav.. ) do.\r\nBut the wave form in the .wav file is not asquare one. It is  a polinomial (cubic) fuction ( x*(x-P1)*(x-2*P1)).With this wave form its posible to convert the wave file to a mp3 file with notablecompression rates   For instance 32k  Manic Miner results a 8,200 KB wav (8 bits mono). And this wav can be compressed to a  559 KB mp3 file",
    " Tap , tzx , sna and z80 files are converted to a wav file that it's loaded  into a real Spectrum in few seconds (for instance normal length 190 seconds of Manic Miner can be loaded in 9,5 s.). \r\n Diferent encoding tecniques can be used. Fsk at 5 , S.Slow at 3.5 and S.Raudo at 2.75 samples/bit have the best speed/reliability ratio\r\n(Tap an Tzx files can be converted only if they contain blocks of data with their headersThey should be also contain correct CLEAR and USR parameters. But if not, they can be fixed manually. Up to 7 blocks can be laoded with  \"many blocks\" option)",
    " Tap , tzx , sna and z80 files are converted to a wav file that it's loaded  into a real Spectrum just as HiSpeed option but not too fast.\r\nThere are 6 diferent encoding tecnichs specifically designed to obtain a wav file that can be converted to an playable mp3 file or (why not?) be recorded to a real magnetic tape.",
}};

}  // namespace vemo::gui
