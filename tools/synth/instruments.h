// Renders one note event into a track, starting at the event's exact sample
// (round(beat * 26198.02)) and adding its whole tail. Each instrument lives
// in drums.cpp, tonal.cpp or effects_sounds.cpp.
#pragma once

#include "tools/synth/patches.h"
#include "tools/synth/score.h"
#include "tools/synth/stereo_buffer.h"

namespace synth {

void renderEvent(const Event& e, StereoBuffer& out);

void renderKick(const Event& e, const KickPatch& p, StereoBuffer& out);
void renderSnare(const Event& e, const SnarePatch& p, StereoBuffer& out);
void renderHat(const Event& e, const HatPatch& p, StereoBuffer& out);
void renderCrash(const Event& e, const CrashPatch& p, StereoBuffer& out);
void renderBass(const Event& e, const BassPatch& p, StereoBuffer& out);
void renderSub(const Event& e, const SubPatch& p, StereoBuffer& out);
void renderPad(const Event& e, const PadPatch& p, StereoBuffer& out);
void renderPluck(const Event& e, const PluckPatch& p, StereoBuffer& out);
void renderLead(const Event& e, const LeadPatch& p, StereoBuffer& out);
void renderRiser(const Event& e, const RiserPatch& p, StereoBuffer& out);
void renderImpact(const Event& e, const ImpactPatch& p, StereoBuffer& out);

}  // namespace synth
