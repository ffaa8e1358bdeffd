#pragma once
// The seventeen values kept in noimd.dat, in file order. All 0.0 at start.

namespace noimd {

struct SavedValues {
    float G = 0.0f;     // gain, dB
    float Pi = 0.0f;    // level of each tone, dBm
    float IM = 0.0f;    // third-order product relative to a tone, dBc
    float Pix = 0.0f;   // input level of interest, dBm
    float IP3i = 0.0f;  // input intercept point, dBm (result)
    float IP3o = 0.0f;  // output intercept point, dBm (result)
    float IMx = 0.0f;   // product level at Pix, dBc (result)
    float B = 0.0f;     // bandwidth, kHz
    float NF = 0.0f;    // noise figure, dB
    float T = 0.0f;     // noise temperature, K
    float Pn = 0.0f;    // noise floor, dBm (result)
    float Urms = 0.0f;  // noise voltage across 50 ohm, uV (result)
    float ENR = 0.0f;   // excess noise ratio of the noise source, dB
    float Pon = 0.0f;   // output power, source on (any linear unit)
    float Poff = 0.0f;  // output power, source off (same unit)
    float NF2 = 0.0f;   // noise figure of the rest of the chain, dB
    float G1 = 0.0f;    // gain of the first stage, dB

    static constexpr int count = 17;
    // Member by file position 0..16.
    float& at(int index) { return this->*members[index]; }
    float at(int index) const { return this->*members[index]; }
    // File position 0..16 of a member.
    static constexpr int index_of(float SavedValues::*member) {
        for (int index = 0; index < count; ++index) {
            if (members[index] == member) return index;
        }
        return -1;
    }

private:
    static constexpr float SavedValues::*members[count] = {
        &SavedValues::G,   &SavedValues::Pi,   &SavedValues::IM,   &SavedValues::Pix,
        &SavedValues::IP3i, &SavedValues::IP3o, &SavedValues::IMx,  &SavedValues::B,
        &SavedValues::NF,  &SavedValues::T,    &SavedValues::Pn,   &SavedValues::Urms,
        &SavedValues::ENR, &SavedValues::Pon,  &SavedValues::Poff, &SavedValues::NF2,
        &SavedValues::G1};
};

}  // namespace noimd
