// Encoders of the fast techniques and of the ROM-speed loader program.
// (Filled in as the techniques are built.)
#pragma once
