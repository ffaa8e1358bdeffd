#pragma once
// A value set with every one of the seventeen members set, and the line of
// noimd.dat that holds exactly these values: for tests of the file, of the
// command line's reports and of anything that must show each member.
#include <string>

#include "calc/saved_values.h"

namespace noimd::testsupport {

inline SavedValues filled_values() {
    SavedValues v;
    v.G = 20;
    v.Pi = -30;
    v.IM = -60;
    v.Pix = -40;
    v.IP3i = 0;
    v.IP3o = 20;
    v.IMx = -80;
    v.B = 2.4f;
    v.NF = 10;
    v.T = 2610;
    v.Pn = -130.5f;
    v.Urms = 0.0625f;
    v.ENR = 15;
    v.Pon = 10;
    v.Poff = 1;
    v.NF2 = 10;
    v.G1 = 20;
    return v;
}

// filled_values() in the write form, CR LF included.
inline const std::string filled_values_line =
    "20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n";

}  // namespace noimd::testsupport
